// The MIDlet list over a device's suite storage and the start record of an
// installed suite (the build's hello suite, installed directly).
#include "port/host/ojms_list.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/gdi/dc.h"
#include "ce/testing/devroot.h"
#include "storage/installer.h"
#include "storage/suitestore.h"
#include "storage/tests/install_fixture.h"
#include "vm/core/loader/tests/zip_builder.h"

namespace {

// A missing file is reported by name through EXPECT_TRUE, but the function still returns, with an
// empty string.
std::string hostFile(const std::string& name) {
  std::ifstream in(std::string(VS_MIDLETS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void chunk(std::string* png, const char* type, const std::string& data) {
  // A PNG chunk is a 4-byte big-endian data length, then the type and data, then a big-endian
  // CRC-32 over type plus data only. For IEND the length bytes are all zero.
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) png->push_back(static_cast<char>(n >> s));
  const std::string body = std::string(type, 4) + data;
  png->append(body);
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  for (int s = 24; s >= 0; s -= 8) png->push_back(static_cast<char>(crc >> s));
}

// A 32 x 8 RGB PNG, red on the left half, blue on the right.
std::string widePng() {
  // Each of the 8 rows is a filter byte of 0 followed by 32 three-byte pixels: 97 bytes per row,
  // 776 bytes in all.
  std::string raw;
  for (int y = 0; y < 8; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 32; ++x) raw.append(x < 16 ? std::string("\xff\0\0", 3) : std::string("\0\0\xff", 3));
  }
  // compressBound sizes for the worst case; compress then rewrites size to the actual length,
  // which is what IDAT uses.
  std::vector<Bytef> packed(compressBound(static_cast<uLong>(raw.size())));
  uLongf size = static_cast<uLongf>(packed.size());
  compress(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // These 13 bytes carry the 32 x 8 size and RGB format stated above.
  chunk(&png, "IHDR", std::string("\0\0\0\x20\0\0\0\x08\x08\x02\0\0\0", 13));
  chunk(&png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
  chunk(&png, "IEND", "");
  return png;
}

class OjmsListTest : public testing::Test {
 protected:
  // Each test starts with Init succeeding. TearDown releases any start record before Uninit, which
  // must also answer 1.
  void SetUp() override { ASSERT_EQ(cOjmsList::Init(), 1); }
  void TearDown() override {
    VmReleaseStartRecord(nullptr);
    EXPECT_EQ(cOjmsList::Uninit(), 1);
  }
  // Installs the build's hello JAD and JAR directly and returns the suite id. The tests treat a
  // negative id as failure.
  int32_t installHello() {
    MemorySource jad(hostFile("hello.jad"));
    MemorySource jar(hostFile("hello.jar"));
    return ojms_installDirect(jad.get(), jar.get());
  }
  // No JAR is open: the reader fails.
  static bool jarClosed() {
    char byte;
    // A one-byte read at offset 0 answers -1 only while no JAR is open.
    return VmJarRead(&byte, 0, 1) == -1;
  }
  // Each test's storage lives under its own device root; the first test finds it empty.
  CeDeviceRoot root_;
};

TEST_F(OjmsListTest, EmptyStorageFindsNothing) {
  cOjmsList::BuildMidletList();
  EXPECT_EQ(cOjmsList::count(), 0);
  OjmsSuiteInfo info;
  // On an empty list, index 0, index -1 and id 0 all answer 0, and the name and vendor lookup
  // answers -1.
  EXPECT_EQ(cOjmsList::GetMidletByIndex(0, &info), 0);
  EXPECT_EQ(cOjmsList::GetMidletByIndex(-1, &info), 0);
  EXPECT_EQ(cOjmsList::GetMidletById(0, &info), 0);
  EXPECT_EQ(cOjmsList::FindMidletByNameVendor(u"Hello", u"Vostel"), -1);
  EXPECT_EQ(VmPrepareStartRecord(0, 0), nullptr);
  EXPECT_TRUE(jarClosed());
}

TEST_F(OjmsListTest, StartRecordOfAnInstalledSuite) {
  const int32_t id = installHello();
  ASSERT_GE(id, 0);
  cOjmsList::BuildMidletList();
  ASSERT_EQ(cOjmsList::count(), 1);
  OjmsSuiteInfo info;
  ASSERT_EQ(cOjmsList::GetMidletById(id, &info), 1);
  EXPECT_EQ(cOjmsList::GetMidletByIndex(1, &info), 0);
  ASSERT_EQ(cOjmsList::GetMidletByIndex(0, &info), 1);
  std::u16string name, vendor;
  // Each byte of the char name and vendor becomes one UTF-16 unit for the lookups below.
  for (const char* c = info.name; *c; ++c) name += static_cast<char16_t>(*c);
  for (const char* c = info.vendor; *c; ++c) vendor += static_cast<char16_t>(*c);
  EXPECT_EQ(cOjmsList::FindMidletByNameVendor(name.c_str(), vendor.c_str()), 0);
  // Name and vendor swapped must not match.
  EXPECT_EQ(cOjmsList::FindMidletByNameVendor(vendor.c_str(), name.c_str()), -1);

  JKT_MIDP_Application* record = VmPrepareStartRecord(id, 0);
  ASSERT_NE(record, nullptr);
  OjmsMidletInfo midlet;
  ASSERT_EQ(ojms_getMidletInfo(id, 0, &midlet), 0);
  EXPECT_EQ(std::string(record->className.get(), static_cast<size_t>(record->classNameLen)),
            midlet.className);
  // The class name is NUL-terminated one past classNameLen, besides matching the MIDlet info.
  EXPECT_EQ(record->className.get()[record->classNameLen], '\0');
  const std::string jar = hostFile("hello.jar");
  EXPECT_EQ(record->jarSize, static_cast<int32_t>(jar.size()));
  // No JAR address is given; the JAR is read through VmJarRead and jarRead instead, while the JAD
  // comes as bytes at jadAddr.
  EXPECT_EQ(record->jarAddr.get(), nullptr);
  EXPECT_NE(record->jarRead, 0u);
  std::string head(4, '\0');
  ASSERT_EQ(VmJarRead(&head[0], 0, 4), 4);
  EXPECT_EQ(head, jar.substr(0, 4));
  ASSERT_GT(record->jadSize, 0);
  const std::string jad(reinterpret_cast<const char*>(record->jadAddr.get()),
                        static_cast<size_t>(record->jadSize));
  EXPECT_NE(jad.find("MIDlet-1:"), std::string::npos) << jad;
  // A negative offset fails with -1 even while the JAR is open.
  EXPECT_EQ(VmJarRead(&head[0], -1, 4), -1);
  VmReleaseStartRecord(record);
  // Releasing the record closes the JAR.
  EXPECT_TRUE(jarClosed());
}

// An unknown suite or a MIDlet index beyond the suite's leaves nothing open.
TEST_F(OjmsListTest, BadSelectionsGiveNullAndLeaveNoHandle) {
  const int32_t id = installHello();
  ASSERT_GE(id, 0);
  cOjmsList::BuildMidletList();
  // A good record is taken and released first, so each bad selection starts from the same state.
  JKT_MIDP_Application* good = VmPrepareStartRecord(id, 0);
  ASSERT_NE(good, nullptr);
  VmReleaseStartRecord(good);
  const struct {
    int32_t suite, midlet;
  } cases[] = {{id + 7, 0}, {id, 1}, {id, 10}, {id, -1}, {-1, 0}, {id, -5}};
  for (const auto& c : cases) {
    EXPECT_EQ(VmPrepareStartRecord(c.suite, c.midlet), nullptr) << c.suite << "_" << c.midlet;
    EXPECT_TRUE(jarClosed()) << c.suite << "_" << c.midlet;
  }
}

// A MIDlet's PNG icon comes as a 16 x 16 bitmap whatever its own size.
TEST_F(OjmsListTest, PngIconLoadsAsSixteenBySixteen) {
  const std::string manifest =
      "Manifest-Version: 1.0\nMIDlet-Name: Icons\nMIDlet-Vendor: Test\nMIDlet-Version: 1.0\n"
      "MicroEdition-Profile: MIDP-2.0\nMicroEdition-Configuration: CLDC-1.1\nMIDlet-1: Game, /g.png, Game\n";
  const std::string png = widePng();
  const std::vector<uint8_t> jar =
      buildZip({{"META-INF/MANIFEST.MF", std::vector<uint8_t>(manifest.begin(), manifest.end())},
                {"g.png", std::vector<uint8_t>(png.begin(), png.end())},
                {"Game.class", std::vector<uint8_t>(300, 7)}});
  // MIDlet-Jar-Size is the built JAR's real size, and both files name /g.png as MIDlet 1's icon.
  const std::string jad =
      "MIDlet-Name: Icons\nMIDlet-Vendor: Test\nMIDlet-Version: 1.0\nMIDlet-Jar-URL: i.jar\n"
      "MIDlet-Jar-Size: " +
      std::to_string(jar.size()) + "\nMIDlet-1: Game, /g.png, Game\n";
  // Both install steps (they store the icon; a direct install does not).
  MemorySource jadSource(jad);
  MemorySource jarSource(std::string(jar.begin(), jar.end()));
  OjmsInstallInfo info{};
  ojms_requestJadInstall(jadSource.get(), "http://h/i.jad", &info, [](int32_t, int32_t, void*) { return 1; });
  ASSERT_EQ(ojms_getLastStatus(), OTA_SUCCESS);
  // It is static because the captureless lambda cannot capture; the callback stores its last
  // argument here as the suite id.
  static int32_t installed = -1;
  ojms_requestJarInstall(0, jadSource.get(), nullptr, jarSource.get(), 0, [](int32_t, int32_t, int32_t arg) {
    installed = arg;
    return 1;
  });
  ASSERT_EQ(ojms_getLastStatus(), OTA_SUCCESS);
  const int32_t id = installed;
  ASSERT_GE(id, 0);
  cByteBuf bytes;
  ASSERT_EQ(cOjmsList::ReadMidletIcon(id, 0, &bytes), 1);
  // The stored icon comes back byte for byte as the PNG that was packed.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data), bytes.size), png);
  bytes.Free();
  HDC dc = GetDC(nullptr);
  // The 32 x 8 PNG must decode to a 16 x 16 bitmap.
  HBITMAP icon = cOjmsList::LoadMidletIcon(id, 0, dc);
  ReleaseDC(nullptr, dc);
  ASSERT_NE(icon, nullptr);
  int32_t w = 0, h = 0;
  ASSERT_EQ(GetBitmapSize(icon, &w, &h), 1);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  DeleteObject(icon);
}

TEST_F(OjmsListTest, SuiteWithoutIconGivesNoBitmap) {
  const int32_t id = installHello();
  ASSERT_GE(id, 0);
  cByteBuf bytes;
  // hello stores no icon, so reading answers 0 and loading gives null, for hello and for the
  // unknown id + 1 alike.
  EXPECT_EQ(cOjmsList::ReadMidletIcon(id, 0, &bytes), 0);
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(cOjmsList::LoadMidletIcon(id, 0, dc), nullptr);
  EXPECT_EQ(cOjmsList::LoadMidletIcon(id + 1, 0, dc), nullptr);
  ReleaseDC(nullptr, dc);
  int32_t w = 0, h = 0;
  // A null bitmap answers 0.
  EXPECT_EQ(GetBitmapSize(nullptr, &w, &h), 0);
}

}  // namespace
