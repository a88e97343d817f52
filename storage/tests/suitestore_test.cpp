/*
 * Exercises the suite store through its ojms_ calls on a fresh device root from StorageTest. Each
 * case starts the store with ojms_init, then adds records, containers, .jdx headers, .mss settings
 * or card files, and checks what the host files and look-up calls return, often across an
 * ojms_fini and a second ojms_init. storeJad builds the two-entry container that the JAD look-ups
 * read. One case uses OtherProcessLock to fork a child that holds the install lock while a start
 * runs.
 */
#include "storage/suitestore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "storage/ojmsfile.h"
#include "storage/rawfile.h"
#include "storage/sdindex.h"
#include "storage/suitefiles.h"
#include "storage/tests/storage_fixture.h"

namespace {

class SuiteStore : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    // Removes the index that the base SetUp wrote, so each case's first ojms_init finds no index
    // file; FreshSystemCopiesTheSeed then finds a 4096-byte index starting with the magic.
    std::remove(indexPath().c_str());
    // Ends the file layer that the base SetUp started, before any case calls ojms_init.
    ojfs_fini();
  }
  // Stores a JAD text as entry 1 of a suite's container.
  void storeJad(int32_t id, const std::string& jad) {
    // Entry 0 is an empty manifest and entry 1 holds the JAD text, so the sizes are 0 and then the
    // text's length; the JAD look-ups read entry 1.
    const uint32_t sizes[] = {0, static_cast<uint32_t>(jad.size())};
    ASSERT_EQ(ojms_createRaw(id, 2, sizes), 0);
    ASSERT_EQ(ojms_writeRawEntry(0, "META-INF/MANIFEST.MF", "", nullptr, 0), 0);
    ASSERT_EQ(ojms_writeRawEntry(1, "__JAD__", jad.data(), nullptr, 0), 0);
    ASSERT_EQ(ojms_commitRaw(1), 0);
  }
};

TEST_F(SuiteStore, FreshSystemCopiesTheSeed) {
  ASSERT_EQ(ojms_init(), 0);
  const std::string index = readHost(indexPath());
  ASSERT_EQ(index.size(), 4096u);
  EXPECT_EQ(index.substr(0, 8), "ZEVK_HDR");
  EXPECT_EQ(add("First"), 0);
  EXPECT_EQ(ojms_getSuiteCount(-1), 1);
  ASSERT_EQ(ojms_fini(), 0);
  EXPECT_EQ(readHost(categoryPath()).size(), 3331u);
  // Offset 256 + 219 is the byte the message names as the install sequence number of the first
  // record.
  EXPECT_EQ(readHost(indexPath())[256 + 219], 0) << "install sequence number 0";
  ASSERT_EQ(ojms_init(), 0);
  EXPECT_EQ(ojms_findSuite("First", "Test"), 0);
  EXPECT_EQ(ojms_findSuite("Second", "Test"), -1);
  // A failed find returns -1 and leaves OJMS_ERR_NO_SUITE as the last error.
  EXPECT_EQ(ojms_getLastError(), OJMS_ERR_NO_SUITE);
  ASSERT_EQ(ojms_fini(), 0);
}

TEST_F(SuiteStore, InitResetsPreinstalledSuites) {
  ASSERT_EQ(ojms_init(), 0);
  add("Other", 0);
  OjmsSuiteInfo pre = suiteRecord("Pre", "Test", 1);
  // Only this record has domain 1. After the restart its settings are back at their defaults,
  // while Other never gets a 0.mss.
  pre.domain = 1;
  int32_t id = -1;
  ASSERT_EQ(ojms_addSuiteRecord(&pre, &id), 0);
  ASSERT_EQ(id, 1);
  ASSERT_EQ(ojms_openMss(1), 0);
  ASSERT_EQ(ojms_setMssDomain(0, 1), 0);
  // Stores 0x208 so the restart can be seen to replace it: afterwards setting 0 reads 0x202.
  ASSERT_EQ(ojms_setMssSetting(0, 0x208), 0);
  ASSERT_EQ(ojms_closeMss(1), 0);
  ASSERT_EQ(ojms_fini(), 0);
  ASSERT_EQ(ojms_init(), 0);
  EXPECT_FALSE(hostExists(java("0.mss"))) << "only preinstalled suites are reset";
  ASSERT_EQ(ojms_openMss(1), 0);
  int32_t domain = -1;
  int32_t count = -1;
  ASSERT_EQ(ojms_getMssDomain(&domain, &count), 0);
  EXPECT_EQ(domain, 1);
  // After the reset the domain keeps 1 and there are 18 settings, with 0x202 at index 0 and 0x204
  // at index 12.
  EXPECT_EQ(count, 18);
  uint32_t value = 0;
  ASSERT_EQ(ojms_getMssSetting(0, &value), 0);
  EXPECT_EQ(value, 0x202u);
  ASSERT_EQ(ojms_getMssSetting(12, &value), 0);
  EXPECT_EQ(value, 0x204u);

  // While the other program holds the install lock the reset waits, then
  // leaves the .mss alone; the next start resets it.
  ASSERT_EQ(ojms_setMssSetting(0, 0x208), 0);
  ASSERT_EQ(ojms_closeMss(1), 0);
  ASSERT_EQ(ojms_fini(), 0);
  // The .mss bytes as changed, compared after a start made while another process holds the lock.
  const std::string changed = readHost(java("1.mss"));
  OtherProcessLock other;
  // The child must hold the lock, or an unchanged .mss would prove nothing.
  ASSERT_TRUE(other.taken());
  ASSERT_EQ(ojms_init(), 0);
  EXPECT_EQ(readHost(java("1.mss")), changed) << "reset under another program's install";
  ASSERT_EQ(ojms_fini(), 0);
  // release ends the child and is true only if it exited with status 0.
  EXPECT_TRUE(other.release());
  // With the lock free, this start resets setting 0 to 0x202 again.
  ASSERT_EQ(ojms_init(), 0);
  ASSERT_EQ(ojms_openMss(1), 0);
  ASSERT_EQ(ojms_getMssSetting(0, &value), 0);
  EXPECT_EQ(value, 0x202u);
  ASSERT_EQ(ojms_fini(), 0);
}

// A start files a suite of a user category no longer in use under slot 0:
// in the index it answers from, and in the file, while a suite of a
// category in use keeps its own.
TEST_F(SuiteStore, StartFilesOrphanSuitesUnderSlotZero) {
  ASSERT_EQ(ojms_init(), 0);
  int32_t slot = -1;
  ASSERT_EQ(ojms_addCategory("Games", &slot), 0);
  const int32_t kept = add("Kept", static_cast<uint32_t>(slot));
  // Category slot + 1 was never added, so this suite is the orphan.
  const int32_t orphan = add("Orphan", static_cast<uint32_t>(slot + 1));
  ASSERT_EQ(ojms_fini(), 0);
  // Byte 210 of the record's slot holds its category; it is read straight from the host file to
  // see the value before and after the start.
  const size_t orphanCategory = kOjmsHeaderBytes + static_cast<size_t>(orphan) * kOjmsSlotBytes + 210;
  ASSERT_EQ(readHost(indexPath())[orphanCategory], slot + 1);
  ASSERT_EQ(ojms_init(), 0);
  OjmsSuiteInfo info{};
  ASSERT_EQ(ojms_getSuiteInfo(orphan, &info), 0);
  EXPECT_EQ(info.category, 0u);
  ASSERT_EQ(ojms_getSuiteInfo(kept, &info), 0);
  EXPECT_EQ(info.category, static_cast<uint32_t>(slot));
  // No suite is counted under the orphan's old category any more.
  EXPECT_EQ(ojms_getSuiteCount(slot + 1), 0);
  EXPECT_EQ(ojms_findCategory("Games"), slot);
  EXPECT_EQ(readHost(indexPath())[orphanCategory], 0) << "written by the start";
  ASSERT_EQ(ojms_fini(), 0);
}

TEST_F(SuiteStore, ListsPhoneThenCardAndSorts) {
  ASSERT_EQ(ojms_init(), 0);
  add("beta", 2);
  add("Zeta", 2);
  add("alpha", 0);
  // card("") is the java/java directory; each c*.jad with a .jar beside it becomes a card suite
  // once the card is inserted.
  mkdir(card("").c_str(), 0755);
  for (const char* name : {"c1", "c2", "c3"}) {
    writeHost(card(std::string(name) + ".jad"),
              std::string("MIDlet-Name: ") + name + "\nMIDlet-Vendor: V\nMIDlet-Version: 1.0\nMIDlet-Jar-Size: 9\n"
              "MIDlet-1: A, , a.A\n");
    writeHost(card(std::string(name) + ".jar"), "jar");
  }
  ojms_sdCardInserted();
  ASSERT_TRUE(ojms_isSdCardInUse());
  // Category 2 holds the two phone suites beta and Zeta plus the three card suites, giving 5; all
  // six give 6, and only alpha is in category 0.
  ASSERT_EQ(ojms_getSuiteCount(2), 5);
  ASSERT_EQ(ojms_getSuiteCount(-1), 6);
  ASSERT_EQ(ojms_getSuiteCount(0), 1);
  std::vector<OjmsSuiteInfo> records(6);
  // Sort 0 lists the phone suites first in the order they were added, then the card suites with
  // ids from 256.
  ASSERT_EQ(ojms_getSuiteList(2, records.data(), 0), 0);
  EXPECT_STREQ(records[0].name, "beta");
  EXPECT_STREQ(records[1].name, "Zeta");
  EXPECT_GE(records[2].id, 256);
  ASSERT_EQ(ojms_getSuiteList(-1, records.data(), OJMS_SORT_NAME), 0);
  // The name sort compares bytes, so uppercase Zeta (0x5A) comes before lowercase alpha (0x61).
  const char* sorted[] = {"Zeta", "alpha", "beta", "c1", "c2", "c3"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(records[i].name, sorted[i]) << i;
  const int32_t c2 = ojms_findSuite("c2", "V");
  EXPECT_GE(c2, 256);
  EXPECT_EQ(ojms_getMidletCount(c2), 1);
  OjmsSuiteInfo info{};
  ASSERT_EQ(ojms_getSuiteInfo(c2, &info), 0);
  EXPECT_STREQ(info.name, "c2");
  OjmsMidletInfo midlet{};
  ASSERT_EQ(ojms_getMidletInfo(c2, 0, &midlet), 0);
  EXPECT_STREQ(midlet.className, "a.A");
  EXPECT_EQ(ojms_getMidletIconSize(c2, 0), -1) << "a card suite has no icon";
  ojms_sdCardRemoved();
  // With the card removed, only the two phone suites of category 2 remain.
  EXPECT_EQ(ojms_getSuiteCount(2), 2);
  ASSERT_EQ(ojms_fini(), 0);
}

// The last container entry read is not kept past the storage's end or the
// suite's deletion (see the installer's tests): another process may replace
// the container meanwhile.
TEST_F(SuiteStore, ContainerEntriesAreReadAgainAfterARestart) {
  ASSERT_EQ(ojms_init(), 0);
  ASSERT_EQ(add("A"), 0);
  const std::string other = "MIDlet-Name: Bee\n";
  storeJad(0, other);
  // The container holding the 17-byte Bee JAD, kept so it can be written back while the store is
  // stopped.
  const std::string replaced = readHost(java("0.raw"));
  storeJad(0, "MIDlet-Name: A\n");
  EXPECT_EQ(ojms_getRawEntrySize(0, 1), 15);
  ASSERT_EQ(ojms_fini(), 0);
  // Swaps the host file while the store is stopped; the next start must read 17 bytes, not the 15
  // from before.
  writeHost(java("0.raw"), replaced);
  ASSERT_EQ(ojms_init(), 0);
  EXPECT_EQ(ojms_getRawEntrySize(0, 1), static_cast<int32_t>(other.size())) << "read after a restart";
  ASSERT_EQ(ojms_fini(), 0);
}

TEST_F(SuiteStore, ReadsJadPropertiesAndIcons) {
  ASSERT_EQ(ojms_init(), 0);
  ASSERT_EQ(add("A"), 0);
  const std::string jad =
      "MIDlet-Name: A\nMIDlet-Vendor: Test\nMIDlet-Version: 1.0\nMicroEdition-Profile: MIDP-2.0\n"
      "MIDlet-Permissions-Opt: x.y\nMIDlet-Permissions: a.b\n";
  storeJad(0, jad);
  ASSERT_EQ(ojms_openJdx(0), 0);
  OjmsJdxHeader header{};
  // The URL goes in the .jdx header, and index 129 returns it as MIDlet-Jad-URL.
  std::strcpy(header.jadUrl, "http://h/a.jad");
  header.entryCount = 1;
  ASSERT_EQ(ojms_setJdxHeader(&header), 0);
  // The icon path /icons/a.png later finds the container entry icons/a.png, without the leading
  // slash.
  const OjmsMidletInfo midlet = {"A", "/icons/a.png", "a.A"};
  ASSERT_EQ(ojms_setJdxMidlet(0, &midlet), 0);
  ASSERT_EQ(ojms_closeJdx(1), 0);

  struct Case {
    int32_t index;
    int32_t error;  // 0: succeeds
    const char* name;
    const char* value;
  };
  // Indices 17, 22 and 40 name attributes present in the JAD, and 129 is the URL from the .jdx.
  // Indices 10, 44 and -1 are outside the accepted range. Index 21 is in range but absent from
  // this JAD, so it fails with no error code checked.
  const Case cases[] = {
      {17, 0, "MIDlet-Name", "A"},
      {22, 0, "MicroEdition-Profile", "MIDP-2.0"},
      {40, 0, "MIDlet-Permissions", "a.b"},
      {129, 0, "MIDlet-Jad-URL", "http://h/a.jad"},
      {10, OJMS_ERR_ATTRIBUTE_INDEX, nullptr, nullptr},
      {44, OJMS_ERR_ATTRIBUTE_INDEX, nullptr, nullptr},
      {-1, OJMS_ERR_ATTRIBUTE_INDEX, nullptr, nullptr},
      {21, -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    OjmsAttribute attribute{};
    // Clears the last error so that a code left by an earlier case cannot make this one pass.
    ojms_setLastError(0);
    const int32_t result = ojms_getJadProperty(0, c.index, &attribute);
    if (c.error != 0) {
      EXPECT_EQ(result, -1) << c.index;
      // A negative error in the table means only the -1 result is checked.
      if (c.error > 0) {
        EXPECT_EQ(ojms_getLastError(), c.error) << c.index;
      }
      continue;
    }
    ASSERT_EQ(result, 0) << c.index;
    EXPECT_STREQ(attribute.name, c.name) << c.index;
    EXPECT_STREQ(attribute.value, c.value) << c.index;
  }

  // A JAD text of 2049 bytes makes every look-up fail.
  storeJad(0, jad + std::string(2049 - jad.size(), '#'));
  OjmsAttribute attribute{};
  EXPECT_EQ(ojms_getJadProperty(0, 17, &attribute), -1);
  // 2048 bytes still succeed, so 2048 is the largest JAD text the look-up accepts.
  storeJad(0, jad + std::string(2048 - jad.size(), '#'));
  EXPECT_EQ(ojms_getJadProperty(0, 17, &attribute), 0);

  // A three-entry container whose entry 2 is the 4-byte icon that midlet 0's path points at.
  const uint32_t sizes[] = {0, 3, 4};
  ASSERT_EQ(ojms_createRaw(0, 3, sizes), 0);
  ASSERT_EQ(ojms_writeRawEntry(0, "META-INF/MANIFEST.MF", "", nullptr, 0), 0);
  ASSERT_EQ(ojms_writeRawEntry(1, "__JAD__", "x:y", nullptr, 0), 0);
  ASSERT_EQ(ojms_writeRawEntry(2, "icons/a.png", "PNG!", nullptr, 0), 0);
  ASSERT_EQ(ojms_commitRaw(1), 0);
  EXPECT_EQ(ojms_getMidletIconSize(0, 0), 4);
  // The 8 zeroed bytes leave the 4 copied bytes as a terminated string.
  char icon[8] = {};
  EXPECT_EQ(ojms_getMidletIcon(0, 0, icon, 8), 4);
  EXPECT_STREQ(icon, "PNG!");
  // The header has entryCount 1, so midlet 1 has no icon.
  EXPECT_EQ(ojms_getMidletIconSize(0, 1), -1);
  // Suite 7 was never added, so the look-up fails with OJMS_ERR_NO_SUITE.
  EXPECT_EQ(ojms_getMidletIconSize(7, 0), -1);
  EXPECT_EQ(ojms_getLastError(), OJMS_ERR_NO_SUITE);
  ojms_setCurrentSuite(0);
  EXPECT_EQ(ojms_getCurrentSuite(), 0);
  ASSERT_EQ(ojms_fini(), 0);
}

}  // namespace
