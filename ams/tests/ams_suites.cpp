// Suites for the manager's checks (see ams_suites.h).
#include "ams/tests/ams_suites.h"

#include <zlib.h>

#include <vector>

#include "storage/installer.h"
#include "storage/tests/install_fixture.h"
#include "vm/core/loader/tests/zip_builder.h"

namespace {

void lChunk(std::string* png, const char* type, const std::string& data) {
  const auto n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) png->push_back(static_cast<char>(n >> s));
  const std::string body = std::string(type, 4) + data;
  png->append(body);
  const auto crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  for (int s = 24; s >= 0; s -= 8) png->push_back(static_cast<char>(crc >> s));
}

// A 24 x 24 RGB PNG: orange.
std::string lIconPng() {
  std::string raw;
  for (int y = 0; y < 24; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 24; ++x) raw.append("\xff\x80\x00", 3);
  }
  std::vector<Bytef> packed(compressBound(static_cast<uLong>(raw.size())));
  auto size = static_cast<uLongf>(packed.size());
  compress(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  std::string png("\x89PNG\r\n\x1a\n", 8);
  lChunk(&png, "IHDR", std::string("\0\0\0\x18\0\0\0\x18\x08\x02\0\0\0", 13));
  lChunk(&png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
  lChunk(&png, "IEND", "");
  return png;
}

std::vector<uint8_t> lBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

int32_t gInstalled = -1;

}  // namespace

int32_t AmsTestInstallSuite(const std::string& name, int midlets, bool icon) {
  std::string entries;
  for (int m = 1; m <= midlets; ++m) {
    entries += "MIDlet-" + std::to_string(m) + ": " + name + "-" + std::to_string(m) + ", " +
               (icon ? "/i.png" : "") + ", Main\n";
  }
  const std::string head = "MIDlet-Name: " + name + "\nMIDlet-Vendor: Tests\nMIDlet-Version: 1.0\n";
  const std::string manifest = "Manifest-Version: 1.0\n" + head +
                               "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\n" +
                               entries;
  std::vector<ZipEntry> files = {{"META-INF/MANIFEST.MF", lBytes(manifest)},
                                 {"Main.class", std::vector<uint8_t>(300, 7)}};
  if (icon) files.push_back({"i.png", lBytes(lIconPng())});
  const std::vector<uint8_t> jar = buildZip(files);
  const std::string jad =
      head + "MIDlet-Jar-URL: s.jar\nMIDlet-Jar-Size: " + std::to_string(jar.size()) + "\n" + entries;
  MemorySource jadSource(jad);
  MemorySource jarSource(std::string(jar.begin(), jar.end()));
  OjmsInstallInfo info{};
  ojms_requestJadInstall(jadSource.get(), "http://h/s.jad", &info, [](int32_t, int32_t, void*) { return 1; });
  if (ojms_getLastStatus() != OTA_SUCCESS) return -1;
  gInstalled = -1;
  ojms_requestJarInstall(0, jadSource.get(), nullptr, jarSource.get(), 0, [](int32_t, int32_t, int32_t id) {
    gInstalled = id;
    return 1;
  });
  return ojms_getLastStatus() == OTA_SUCCESS ? gInstalled : -1;
}
