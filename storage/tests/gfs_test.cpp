/*
 * Tests the storage layer's path translation and handle API against a fresh CeDeviceRoot per test,
 * with ojfs initialised before each body and finalised after it. Tests prepare and check files on
 * the host directly through java(), bypassing ojfs, so each assertion compares what an ojfs call
 * did with the real file. Errors are read back through ojfs_getLastError right after the failing
 * call. Coverage runs from gfs and URI/physical path conversion and the bounded string helpers,
 * through file I/O, slots, rename and listings, to a file held open by a separate peer process.
 */
#include "storage/gfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "storage/ojfs.h"
#include "storage/roots.h"

namespace {

// A file that cannot be opened reads as an empty string, since the stream iterator ends at once.
std::string readHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Gfs : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ojfs_init(), 0); }
  void TearDown() override { ojfs_fini(); }
  // Host path of a name under Storage/Vostel/java, taken from root_, so tests can set up and
  // inspect files without ojfs.
  std::string java(const std::string& name) const { return root_.host("Storage/Vostel/java/" + name); }
  CeDeviceRoot root_;
};

TEST_F(Gfs, TranslatesOnlyInsideARoot) {
  struct Case {
    const char* path;
    const char* physical;  // nullptr: a bad path
  };
  // Its physical form is 21 + 110 = 131 bytes, past the 127 that fit, although the path itself is
  // only 117.
  const std::string longPath = "//java/" + std::string(110, 'a');
  // The longest path that fits (127 bytes), one byte more, and a path past
  // the room in its second component.
  const std::string longest = "//java/" + std::string(53, 'a') + "/" + std::string(52, 'b');
  const std::string longestPhysical =
      "\\Storage\\Vostel\\java\\" + std::string(53, 'a') + "\\" + std::string(52, 'b');
  // One more b makes the physical path 128 bytes, one too many.
  const std::string tooLong = longest + "c";
  // Already 21 + 60 + 1 + 60 = 142 physical bytes before the final /c is reached.
  const std::string pastInMiddle = "//java/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/c";
  // sd-card maps onto the java directory, so its java/suites.idx gains a second java; //current
  // and //java/ give the root with a trailing separator; the empty path gives an empty result; dot
  // components, backslash-spelled ones, partial root names, a single leading slash and the drm
  // root are each rejected.
  const Case cases[] = {
      {longest.c_str(), longestPhysical.c_str()},
      {tooLong.c_str(), nullptr},
      {pastInMiddle.c_str(), nullptr},
      {"//java/suites.idx", "\\Storage\\Vostel\\java\\suites.idx"},
      {"//sd-card/java/suites.idx", "\\Storage\\Vostel\\java\\java\\suites.idx"},
      {"//current", "\\Storage\\Vostel\\java\\"},
      {"//java/", "\\Storage\\Vostel\\java\\"},
      {"", ""},
      {"//java/../x", nullptr},
      {"//java/a/../../x", nullptr},
      {"//java/./x", nullptr},
      {"//java/..", nullptr},
      {"//java/a\\..\\..\\x", nullptr},
      {"//javax/a", nullptr},
      {"//jav/a", nullptr},
      {"//nosuch/x", nullptr},
      {"/java/x", nullptr},
      {"//", nullptr},
      {"j", nullptr},
      {longPath.c_str(), nullptr},
      {"//drm/x", nullptr},
  };
  for (const Case& c : cases) {
    // Zero-filled so EXPECT_STREQ reads a terminated string in every case.
    char out[kGfsPathBytes] = {};
    const int32_t result = gfs_translatePath(c.path, out);
    // Failing cases check only the -1; what out holds then is not looked at.
    if (c.physical == nullptr) {
      EXPECT_EQ(result, -1) << c.path;
    } else {
      EXPECT_EQ(result, 0) << c.path;
      EXPECT_STREQ(out, c.physical) << c.path;
    }
  }
}

TEST_F(Gfs, RootConversionsMatchAtComponentBoundaries) {
  char out[kOjfsPathBytes];
  ASSERT_EQ(ojfs_uriToPhysical("gfs://java/a/b", out), 0);
  EXPECT_STREQ(out, "\\Storage\\Vostel\\java\\a\\b");
  // Roots match whole components in both directions: javax is neither the java URI root nor the
  // java physical directory.
  EXPECT_EQ(ojfs_uriToPhysical("gfs://javax/a", out), -1);
  // The drm sd-card root gives a directory with no trailing separator.
  ASSERT_EQ(ojfs_uriToPhysical("drm://sd-card", out), 0);
  EXPECT_STREQ(out, "\\Storage\\Vostel\\java");
  ASSERT_EQ(ojfs_physicalToUri("\\Storage\\Vostel\\java\\x\\y", out), 0);
  EXPECT_STREQ(out, "gfs://java/x/y");
  EXPECT_EQ(ojfs_physicalToUri("\\Storage\\Vostel\\javax\\y", out), -1);
  EXPECT_EQ(ojfs_uriToPhysical(("gfs://java/" + std::string(250, 'a')).c_str(), out), -1);
  // The longest results that fit: 255 bytes and the terminator.
  const std::string longestUri = "gfs://java/" + std::string(234, 'a');
  // 21 + 234 = 255 physical bytes; one more a reaches 256, leaving no room for the terminator.
  ASSERT_EQ(ojfs_uriToPhysical(longestUri.c_str(), out), 0);
  EXPECT_EQ(std::string(out), "\\Storage\\Vostel\\java\\" + std::string(234, 'a'));
  EXPECT_EQ(ojfs_uriToPhysical((longestUri + "a").c_str(), out), -1);
  const std::string longestPath = "\\Storage\\Vostel\\java\\" + std::string(244, 'b');
  ASSERT_EQ(ojfs_physicalToUri(longestPath.c_str(), out), 0);
  EXPECT_EQ(std::string(out), "gfs://java/" + std::string(244, 'b'));
  EXPECT_EQ(ojfs_physicalToUri((longestPath + "b").c_str(), out), -1);
  // Index 7 has no path; a negative index and a 256-byte path are both refused.
  EXPECT_EQ(ojfs_getRootPath(7), nullptr);
  EXPECT_EQ(ojfs_setRootPath(-1, "\\x"), -1);
  EXPECT_EQ(ojfs_setRootPath(3, std::string(256, 'a').c_str()), -1);
  ASSERT_EQ(ojfs_setRootPath(3, "\\Card"), 0);
  EXPECT_STREQ(ojfs_getRootPath(3), "\\Card");
  ASSERT_EQ(ojfs_uriToPhysical("gfs://sd-card/f", out), 0);
  EXPECT_STREQ(out, "\\Card\\f");
  // Restored to the path sd-card gave above, so later conversions in this process see it again.
  ASSERT_EQ(ojfs_setRootPath(3, "\\Storage\\Vostel\\java"), 0);

  char small[4] = "ab";
  // Four bytes hold ab: appending cd fills the buffer to abc plus the terminator and still reports
  // the shortfall.
  EXPECT_EQ(ojfs_boundedAppend(small, sizeof small, "cd"), OJFS_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(ojfs_boundedCopy(small, sizeof small, "xy"), OJFS_S_OK);
  EXPECT_STREQ(small, "xy");
  // Sizes of zero and 0x80000000 are refused even though the source would fit.
  EXPECT_EQ(ojfs_boundedCopy(small, 0, "x"), OJFS_E_INVALIDARG);
  EXPECT_EQ(ojfs_boundedCopy(small, 0x80000000u, "x"), OJFS_E_INVALIDARG);
}

TEST_F(Gfs, FilesOpenReadWriteSeekAndStat) {
  const OjfsHandle w = ojfs_open("gfs://java/f.bin", OJFS_CREATE_WRITE);
  ASSERT_GE(w, 0);
  EXPECT_EQ(ojfs_write(w, "0123456789", 10), 10);
  EXPECT_EQ(ojfs_tell(w), 10);
  // Seek to 4, then truncate to 6: the size is set apart from the position, so the file keeps
  // 012345.
  EXPECT_EQ(ojfs_seek(w, 4, 0), 0);
  EXPECT_EQ(ojfs_truncate(w, 6), 0);
  EXPECT_EQ(ojfs_flush(w), 0);
  // An origin of 7 is not accepted and leaves an invalid-parameter error.
  EXPECT_EQ(ojfs_seek(w, 0, 7), -1);
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_INVALID_PARAMETER);
  OjfsStat status{};
  ASSERT_EQ(ojfs_fstat(w, &status), 0);
  EXPECT_EQ(status.size, 6u);
  // Zero for a plain file, OJFS_FLAG_DIRECTORY for a directory as checked below.
  EXPECT_EQ(status.flags2, 0u);
  ojfs_close(w);
  EXPECT_EQ(readHost(java("f.bin")), "012345");

  const OjfsHandle r = ojfs_open("gfs://java/f.bin", OJFS_READ_EXISTING);
  ASSERT_GE(r, 0);
  char buffer[16];
  // Origin 2 counts from the end: 6 - 2 = 4, so a 16-byte read returns 2 bytes, then 0 at end of
  // file.
  EXPECT_EQ(ojfs_seek(r, -2, 2), 0);
  EXPECT_EQ(ojfs_read(r, buffer, 16), 2);
  EXPECT_EQ(ojfs_read(r, buffer, 16), 0);
  EXPECT_EQ(ojfs_write(r, "x", 1), -1);  // opened with 0x4001
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_ACCESS_DENIED);
  ojfs_close(r);

  ASSERT_EQ(ojfs_mkdir("gfs://java/d"), 0);
  // A second mkdir of the same directory fails with an exists error.
  EXPECT_EQ(ojfs_mkdir("gfs://java/d"), -1);
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_EXISTS);
  // Every access and disposition: a directory is a bad path, never a
  // platform failure.
  for (const OjfsOpenMode mode : {OJFS_READ_EXISTING, OJFS_WRITE_EXISTING, OJFS_CREATE_WRITE,
                                  OjfsOpenMode{0x1001}, OjfsOpenMode{0x2004}, OjfsOpenMode{0x0008}}) {
    EXPECT_EQ(ojfs_open("gfs://java/d", mode), -1) << "mode " << mode;
    EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_BAD_PATH) << "mode " << mode;
  }
  // A trailing slash is accepted when stating a directory.
  ASSERT_EQ(ojfs_stat("gfs://java/d/", &status), 0);
  EXPECT_EQ(status.flags2, OJFS_FLAG_DIRECTORY);
  // A missing file is a platform failure, unlike the directory above.
  EXPECT_EQ(ojfs_open("gfs://java/none", OJFS_READ_EXISTING), -1);
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_PLATFORM);
  EXPECT_EQ(ojfs_rmdir("gfs://java/d"), 0);
  ASSERT_EQ(ojfs_open("gfs://java/g", 0x4004), -1);  // open existing of a missing file

  // 0x4002 writes into an existing file without truncating it.
  const OjfsHandle u = ojfs_open("gfs://java/f.bin", OJFS_WRITE_EXISTING);
  ASSERT_GE(u, 0);
  EXPECT_EQ(ojfs_write(u, "ab", 2), 2);
  ojfs_close(u);
  // ab overwrites the first two bytes of 012345 and leaves the rest.
  EXPECT_EQ(readHost(java("f.bin")), "ab2345");

  ASSERT_EQ(ojfs_delete("gfs://java/f.bin"), 0);
  EXPECT_EQ(ojfs_delete("gfs://java/f.bin"), -1);
  // Asked for a path that does not exist, free space still comes back positive and at most
  // kGfsFreeSpace.
  const int32_t space = ojfs_getFreeSpace("gfs://java/whatever/deep");
  EXPECT_GT(space, 0);
  EXPECT_LE(space, kGfsFreeSpace);
}

TEST_F(Gfs, NinthOpenRunsOutOfConnectorSlots) {
  // Every handle stays open so all kGfsSlots slots are taken before the next open.
  for (int i = 0; i < kGfsSlots; ++i)
    ASSERT_GE(ojfs_open(("gfs://java/f" + std::to_string(i)).c_str(), OJFS_CREATE_WRITE), 0) << i;
  EXPECT_EQ(ojfs_open("gfs://java/f8", OJFS_CREATE_WRITE), -1);
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_NO_SLOT);
  struct stat st;
  EXPECT_EQ(stat(java("f8").c_str(), &st), 0);  // created, closed again
}

TEST_F(Gfs, RenameReplacesTheTarget) {
  std::ofstream(java("a")) << "new";
  std::ofstream(java("b")) << "old";
  ASSERT_EQ(ojfs_rename("gfs://java/a", "gfs://java/b"), 0);
  EXPECT_EQ(readHost(java("b")), "new");
  // The source a is already gone, yet the answer is a bad path, because the target root is
  // unknown.
  EXPECT_EQ(ojfs_rename("gfs://java/a", "gfs://nosuch/b"), -1);
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_BAD_PATH);
}

TEST_F(Gfs, ListingsSkipNamesThatDoNotFitAndRootsEnd) {
  // "//java/" is 7 bytes: a name of 120 fits the 128-byte slot path, 121 does not.
  std::ofstream(java(std::string(120, 'k'))) << "";
  std::ofstream(java(std::string(121, 's'))) << "";
  mkdir(java("sub").c_str(), 0777);
  std::ofstream(java("z.txt")) << "zz";
  const int32_t dir = ojfs_opendir("gfs://java");
  ASSERT_GE(dir, 0);
  std::set<std::string> names;
  // Names are full URIs, and a directory's name ends in a slash.
  while (const OjfsDirEntry* entry = ojfs_readdir(dir)) {
    names.insert(entry->name);
    if (std::string(entry->name) == "gfs://java/z.txt") {
      EXPECT_EQ(entry->size, 2u);
    }
  }
  // Running off the end of a listing leaves no error.
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_NONE);
  const std::set<std::string> want = {"gfs://java/" + std::string(120, 'k'), "gfs://java/sub/",
                                      "gfs://java/z.txt"};
  EXPECT_EQ(names, want);
  // Rewinding starts the listing over, so an entry comes back again.
  EXPECT_EQ(ojfs_rewinddir(dir), 0);
  EXPECT_NE(ojfs_readdir(dir), nullptr);
  ojfs_closedir(dir);

  // gfs: with nothing after it lists the roots themselves, one entry per root.
  const int32_t roots = ojfs_opendir("gfs:");
  ASSERT_GE(roots, 0);
  int count = 0;
  while (const OjfsDirEntry* entry = ojfs_readdir(roots)) {
    EXPECT_EQ(entry->flags, 26u);
    ++count;
  }
  EXPECT_EQ(count, kOjfsGfsRootCount);
  ojfs_closedir(roots);
  EXPECT_EQ(ojfs_opendir("gfs://java/none"), -1);
}

TEST_F(Gfs, ListingsAnswerSizeAndKindFromTheirOneEnumeration) {
  std::ofstream(java("grows")) << "ab";
  mkdir(java("dir").c_str(), 0777);
  const int32_t dir = ojfs_opendir("gfs://java");
  ASSERT_GE(dir, 0);
  // A change after the listing was made is not looked at again.
  std::ofstream(java("grows")) << "abcdef";
  std::map<std::string, std::pair<uint32_t, uint32_t>> seen;
  while (const OjfsDirEntry* entry = ojfs_readdir(dir)) seen[entry->name] = {entry->size, entry->flags};
  ojfs_closedir(dir);
  const std::pair<uint32_t, uint32_t> file{2u, 0u};
  // A directory reports size 0.
  const std::pair<uint32_t, uint32_t> directory{0u, OJFS_FLAG_DIRECTORY};
  EXPECT_EQ(seen["gfs://java/grows"], file);
  EXPECT_EQ(seen["gfs://java/dir/"], directory);
}

TEST_F(Gfs, AFileHeldByAnotherProcessFailsAfterTheRetry) {
  std::ofstream(java("held")) << "x";
  CeChild child;
  // The peer gets the held file's device path and prints ready before the open is tried.
  ASSERT_TRUE(vsCeTest_spawn(
      {vsCeTest_selfDirectory() + "/../../ce/testing/ce_test_peer", "hold", "\\Storage\\Vostel\\java\\held"},
      &child));
  std::string line;
  ASSERT_TRUE(vsCeTest_readLine(&child, &line));
  ASSERT_EQ(line, "ready");
  // While the peer holds the file the open fails as a platform error.
  EXPECT_EQ(ojfs_open("gfs://java/held", OJFS_READ_EXISTING), -1);
  EXPECT_EQ(ojfs_getLastError(), OJFS_ERR_PLATFORM);
  EXPECT_EQ(vsCeTest_finish(&child).status, 0);
  // Once the peer has exited with status 0, the same open succeeds.
  const OjfsHandle h = ojfs_open("gfs://java/held", OJFS_READ_EXISTING);
  EXPECT_GE(h, 0);
  ojfs_close(h);
}

}  // namespace
