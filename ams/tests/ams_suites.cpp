// Suites for the manager's checks (see ams_suites.h).
#include "ams/tests/ams_suites.h"

#include <vector>

#include "port/kjava_gfx/devcodec/tests/png_test_file.h"
#include "storage/installer.h"
#include "storage/tests/install_fixture.h"
#include "vm/core/loader/tests/zip_builder.h"

namespace {

// A 24 x 24 RGB PNG: orange.
std::vector<uint8_t> lIconPng() {
  // Each scanline starts with PNG filter byte 0 (none), followed by 24 RGB pixels.
  png_test::Bytes raw;
  for (int y = 0; y < 24; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 24; ++x) raw.insert(raw.end(), {0xFF, 0x80, 0x00});
  }
  return png_test::file(png_test::ihdr(24, 24, 8, 2), {png_test::chunk("IDAT", png_test::deflate(raw))});
}

std::vector<uint8_t> lBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Receives the new suite id from the jar install callback. It is reset before each install, so a
// failed install cannot report an earlier id.
int32_t gInstalled = -1;

}  // namespace

// Builds a manifest and a JAD with one MIDlet-n line per MIDlet, named name-n and pointing to
// /i.png when an icon is wanted. It then runs the JAD request and the JAR request, answering 1 to
// every callback. Returns the new suite id, or -1 if either step fails.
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
  if (icon) files.push_back({"i.png", lIconPng()});
  const std::vector<uint8_t> jar = buildZip(files);
  // MIDlet-Jar-Size is set to the built zip's length, so the JAD and the JAR agree.
  const std::string jad =
      head + "MIDlet-Jar-URL: s.jar\nMIDlet-Jar-Size: " + std::to_string(jar.size()) + "\n" + entries;
  MemorySource jadSource(jad);
  MemorySource jarSource(std::string(jar.begin(), jar.end()));
  OjmsInstallInfo info{};
  ojms_requestJadInstall(jadSource.get(), "http://h/s.jad", &info, [](int32_t, int32_t, void*) { return 1; });
  // The JAR step is attempted only after the JAD step reports OTA_SUCCESS.
  if (ojms_getLastStatus() != OTA_SUCCESS) return -1;
  gInstalled = -1;
  ojms_requestJarInstall(0, jadSource.get(), nullptr, jarSource.get(), 0, [](int32_t, int32_t, int32_t id) {
    gInstalled = id;
    return 1;
  });
  return ojms_getLastStatus() == OTA_SUCCESS ? gInstalled : -1;
}
