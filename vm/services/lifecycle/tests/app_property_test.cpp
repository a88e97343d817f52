// The application's attributes by key: the JAD's value before the
// manifest's, the JAD alone, absent keys and short buffers; the JAR read
// once per launch record, a new record or the VM variables' reset reading
// it again, and a JAR that cannot be read answering -2 every time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ce/substrate/low_memory.h"
#include "port/host/section_snapshot.h"
#include "tools/testport/test_port.h"
#include "vm/core/loader/tests/zip_builder.h"
#include "vm/core/startup/vm_variables.h"
#include "vm/services/lifecycle/app_property.h"
#include "vm/services/lifecycle/launch_record.h"
#include "vm/services/memory/memory_service.h"

namespace app_property_test {

namespace {

// The low-memory chunk given to the memory service at every reset.
constexpr uint32_t kChunkBytes = 64 * 1024;

// Taken during static initialization, before any test changes the VM variables; SetUpTestSuite
// fails the whole suite if it could not be made.
const bool gSnapshot = SectionSnapshotCreate();

// The JAR behind the reader, and the reads it served.
std::vector<uint8_t> gJar;
// Every call of readJar adds one, so a test can tell whether a lookup went back to the JAR.
int32_t gReads = 0;

// Answers -1 for a negative offset or size or an offset past the end; otherwise copies what
// remains up to size, so a read at the very end copies nothing and answers 0.
int32_t readJar(void* buffer, int32_t offset, int32_t size) {
  ++gReads;
  if (offset < 0 || size < 0 || offset > static_cast<int32_t>(gJar.size())) return -1;
  const int32_t n = std::min(size, static_cast<int32_t>(gJar.size()) - offset);
  std::memcpy(buffer, gJar.data() + offset, static_cast<size_t>(n));
  return n;
}

// The JAR holds the given manifest text and one 300-byte class entry.
std::vector<uint8_t> jarWith(const std::string& manifest) {
  return buildZip({{"META-INF/MANIFEST.MF", std::vector<uint8_t>(manifest.begin(), manifest.end()), true},
                   {"a/B.class", std::vector<uint8_t>(300, 7), false}});
}

class AppProperty : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gSnapshot); }
  void SetUp() override { reset(); }
  void TearDown() override {
    vsLow_free(chunk_);
    vsLow_free(jad_);
  }

  // The VM variables' reset and a fresh memory service, as a start does.
  void reset() {
    vsTestPort_startCapture();
    ASSERT_EQ(vsVm_initializeVariables(), 0);
    vsTestPort_stopCapture();
    // The previous chunk is freed first, so a reset in the middle of a test still holds only one
    // chunk.
    vsLow_free(chunk_);
    chunk_ = vsLow_alloc(kChunkBytes);
    ASSERT_EQ(vsMemory_initialize(chunk_, kChunkBytes), 0);
  }

  // A launch record of gJar through the reader and of the JAD text (none
  // when empty).
  void launch(const std::string& jad) {
    // The last launch's JAD copy is freed and forgotten, so an empty jad leaves jadSource all
    // zero, with size 0 and no address.
    vsLow_free(jad_);
    jad_ = nullptr;
    VsLaunchSource jadSource = {};
    if (!jad.empty()) {
      jad_ = static_cast<uint8_t*>(vsLow_alloc(jad.size()));
      std::memcpy(jad_, jad.data(), jad.size());
      jadSource.size = static_cast<int32_t>(jad.size());
      jadSource.address = jad_;
    }
    // The JAR source has gJar's size, no address, and readJar's address as a word; the launch
    // record takes it together with the JAD source.
    const VsLaunchSource jar = {static_cast<int32_t>(gJar.size()), {},
                                vsWord_fromPointer(reinterpret_cast<const void*>(&readJar))};
    vsLaunch_setRecord(jar, jadSource);
  }

  // "<-1>", "<-2>", or the value; outSize bytes of room.
  static std::string property(const std::u16string& key, bool jadOnly = false, int32_t outSize = 64) {
    // outSize bytes of room plus one, all '#'.
    std::vector<uint8_t> out(static_cast<size_t>(outSize) + 1, '#');
    const auto* units = reinterpret_cast<const uint16_t*>(key.data());
    const auto length = static_cast<int32_t>(key.size());
    const int32_t n = jadOnly ? vsApp_getJadProperty(units, length, out.data(), outSize)
                              : vsApp_getProperty(units, length, out.data(), outSize);
    // A negative answer comes back as "<-1>" or "<-2>".
    if (n < 0) return "<" + std::to_string(n) + ">";
    const std::string copied(out.begin(), out.begin() + std::min(n, outSize));
    // An answer above outSize is the length the value needs, and only outSize bytes were written:
    // "Maker" with room 2 gives "Ma<5>", and with room 0 gives "<5>".
    return n > outSize ? copied + "<" + std::to_string(n) + ">" : copied;
  }

 private:
  void* chunk_ = nullptr;
  uint8_t* jad_ = nullptr;
};

// The manifest's lines end in CR LF, the JAD's in LF alone.
constexpr char kManifest[] = "Manifest-Version: 1.0\r\nMIDlet-Name: FromJar\r\nMIDlet-Vendor: Maker\r\n";
// Both name the MIDlet, but with different values, so the JAD's value can be seen to come first.
constexpr char kJad[] = "MIDlet-Name: FromJad\nMIDlet-Jar-Size: 10\n";

TEST_F(AppProperty, LookUpsBeforeAndAfterTheFirstAgree) {
  gJar = jarWith(kManifest);
  launch(kJad);
  const struct {
    std::u16string key;
    bool jadOnly;
    int32_t outSize;
    std::string expected;
  } kCases[] = {
      {u"MIDlet-Name", false, 64, "FromJad"},
      {u"MIDlet-Vendor", false, 64, "Maker"},
      {u"MIDlet-Jar-Size", false, 64, "10"},
      {u"midlet-name", false, 64, "<-1>"},
      {u"MIDlet-Nam", false, 64, "<-1>"},
      {u"", false, 64, "<-1>"},
      {u"MIDlet-Vendor", false, 2, "Ma<5>"},
      {u"MIDlet-Vendor", false, 0, "<5>"},
      {u"MIDlet-Name", true, 64, "FromJad"},
      {u"MIDlet-Vendor", true, 64, "<-1>"},
  };
  // Reads are counted from here on; the second round must answer exactly as the first.
  gReads = 0;
  for (int round = 0; round < 2; ++round)
    for (const auto& c : kCases)
      EXPECT_EQ(property(c.key, c.jadOnly, c.outSize), c.expected)
          << "round " << round << ", key of " << c.key.size() << " units, jad only " << c.jadOnly << ", room "
          << c.outSize;
  EXPECT_GT(gReads, 0);
  // One more lookup after both rounds must not add a read.
  const int32_t reads = gReads;
  EXPECT_EQ(property(u"MIDlet-Vendor"), "Maker");
  EXPECT_EQ(gReads, reads) << "the JAR is read once per launch record";
}

TEST_F(AppProperty, ANewRecordOrResetReadsTheJarAgain) {
  gJar = jarWith(kManifest);
  // Without a JAD, the name can only come from the manifest.
  launch("");
  EXPECT_EQ(property(u"MIDlet-Name"), "FromJar");
  // The reader now serves another JAR, but the record stays the same.
  gJar = jarWith("Manifest-Version: 1.0\r\nMIDlet-Name: Second\r\n");
  EXPECT_EQ(property(u"MIDlet-Name"), "FromJar") << "the same record keeps what it read";
  launch("");
  EXPECT_EQ(property(u"MIDlet-Name"), "Second");
  EXPECT_EQ(property(u"MIDlet-Vendor"), "<-1>");
  gJar = jarWith(kManifest);
  // After the VM variables' reset, even a JAR the same as before is read again.
  reset();
  launch("");
  EXPECT_EQ(property(u"MIDlet-Vendor"), "Maker");
}

TEST_F(AppProperty, AnUnreadableJarFailsEveryTime) {
  const std::vector<uint8_t> whole = jarWith(kManifest);
  // Dropping the last 10 bytes cuts off the end of the ZIP, so the JAR cannot be read.
  gJar.assign(whole.begin(), whole.end() - 10);
  launch(kJad);
  for (int round = 0; round < 2; ++round) {
    // The count restarts in each round, so the second round must read again and not fall back on a
    // remembered failure.
    gReads = 0;
    EXPECT_EQ(property(u"MIDlet-Name"), "<-2>") << "round " << round;
    EXPECT_GT(gReads, 0) << "round " << round << ": a failed read keeps nothing";
  }
  // The JAD-only lookup still finds its value while the JAR cannot be read.
  EXPECT_EQ(property(u"MIDlet-Name", true), "FromJad");
  // With the whole JAR back and a new record, the manifest's values come through again.
  gJar = whole;
  launch(kJad);
  EXPECT_EQ(property(u"MIDlet-Vendor"), "Maker");
}

}  // namespace

}  // namespace app_property_test
