/*
 * Checks the mapping from CE paths to host paths under the device root: case folding, dropped "."
 * and repeated separators, the refusals of "..", ".ce" and links that leave the root, large
 * directories whose listings take many reads, paths deeper and longer than usual, and a root that
 * is itself a link. It also checks vsCeFs_listDirectory, the single warning when CE_ROOT is unset,
 * and the "*"/"?" pattern matcher. Most tests compare vsCeFs_hostPath's result with root.host of
 * the expected relative path, or the last error for refusals. Tests that change CE_ROOT set it
 * back to root.path() at their end.
 */
#include "ce/fs/pathmap.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "ce/base/crt_string.h"
#include "ce/base/lasterror.h"
#include "ce/fs/dirops.h"
#include "ce/fs/file.h"
#include "ce/testing/devroot.h"

namespace {

// Creates or empties the file; an ASSERT failing inside a void helper returns only from touch, not
// from the test that called it.
void touch(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fclose(f);
}

TEST(CeFsPath, MapsFoldsAndConfines) {
  CeDeviceRoot root;
  touch(root.host("Temp/x"));
  mkdir(root.host("outside").c_str(), 0777);
  // Temp/etc leaves the root and is refused; Windows/sh.exe also leaves it but sits directly in
  // \Windows, so it is allowed; Temp/store points inside the root.
  ASSERT_EQ(symlink("/etc", root.host("Temp/etc").c_str()), 0);
  ASSERT_EQ(symlink("/bin/sh", root.host("Windows/sh.exe").c_str()), 0);
  ASSERT_EQ(symlink(root.host("Storage").c_str(), root.host("Temp/store").c_str()), 0);
  struct Case {
    const char16_t* path;
    const char* host;  // relative to the root, or nullptr when refused
    DWORD error;
  };
  // "new" does not exist, so it and every component after it keep the caller's spelling; ".." is
  // refused even where it would stay inside the root; ".CE" is refused in any case; a relative
  // path, a drive letter or the empty string give ERROR_PATH_NOT_FOUND.
  const Case cases[] = {
      {u"\\temp\\x", "Temp/x", 0},
      {u"/TEMP/X", "Temp/x", 0},
      {u"/Storage/x", "Storage/x", 0},
      {u"\\temp\\new\\Name", "Temp/new/Name", 0},
      {u"\\.\\Temp\\.\\x", "Temp/x", 0},
      {u"\\\\Temp//x", "Temp/x", 0},
      {u"\\", "", 0},
      {u"\\..\\..\\etc", nullptr, ERROR_ACCESS_DENIED},
      {u"\\Temp\\..\\Temp\\x", nullptr, ERROR_ACCESS_DENIED},
      {u"\\.ce\\registry.db", nullptr, ERROR_ACCESS_DENIED},
      {u"\\.CE", nullptr, ERROR_ACCESS_DENIED},
      {u"\\Temp\\etc\\passwd", nullptr, ERROR_ACCESS_DENIED},
      {u"\\Temp\\etc", nullptr, ERROR_ACCESS_DENIED},
      {u"\\temp\\STORE", "Temp/store", 0},
      {u"\\Temp\\STORE", "Temp/store", 0},
      {u"\\Temp\\ETC", nullptr, ERROR_ACCESS_DENIED},
      {u"\\Temp\\ETC\\passwd", nullptr, ERROR_ACCESS_DENIED},
      {u"\\Temp\\STORE\\Vostel", "Temp/store/Vostel", 0},
      {u"\\Windows\\SH.EXE", "Windows/sh.exe", 0},
      {u"\\Temp\\store\\Vostel", "Temp/store/Vostel", 0},
      {u"\\Windows\\sh.exe", "Windows/sh.exe", 0},
      {u"Temp\\x", nullptr, ERROR_PATH_NOT_FOUND},
      {u"C:\\Temp", nullptr, ERROR_PATH_NOT_FOUND},
      {u"", nullptr, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    std::string host;
    SetLastError(0);
    const bool ok = vsCeFs_hostPath(c.path, &host);
    // Narrows each UTF-16 unit to a byte, only for the failure messages.
    const std::string name(c.path, c.path + wcslen(c.path));
    if (c.host == nullptr) {
      EXPECT_FALSE(ok) << name;
      EXPECT_EQ(GetLastError(), c.error) << name;
    } else {
      ASSERT_TRUE(ok) << name;
      // The root path maps to root.path() itself, with no trailing separator.
      EXPECT_EQ(host, std::string(c.host).empty() ? root.path() : root.host(c.host)) << name;
    }
  }
}

// A directory whose listing takes many reads: the matches that fold equal
// are spread among the other entries, and the first in byte order wins,
// for the last component and for a directory on the way.
TEST(CeFsPath, FoldsToTheFirstMatchInByteOrderInALargeDirectory) {
  CeDeviceRoot root;
  const std::string dir = root.host("Temp/many");
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  // At i of 100, 300 and 500 the directories zeta, Zeta and ZETA are made, spread among 600 long
  // names so that the listing needs many reads.
  const char* const matches[] = {"zeta", "Zeta", "ZETA"};
  for (int i = 0; i < 600; ++i) {
    if (i % 200 == 100) {
      ASSERT_EQ(mkdir((dir + "/" + matches[i / 200]).c_str(), 0777), 0);
    }
    char name[64];
    std::snprintf(name, sizeof name, "entry-%03d-with-a-name-long-enough-to-fill-the-listing", i);
    touch(dir + "/" + name);
  }
  touch(dir + "/ZETA/leaf");
  struct Case {
    const char16_t* path;
    const char* host;
  };
  // In byte order ZETA < Zeta < zeta, so zEtA folds to ZETA; zeta is an exact host name and wins
  // outright; zet only shares a prefix, so it keeps its spelling, and so does everything after the
  // missing zetas.
  const Case cases[] = {
      {u"\\Temp\\many\\zEtA", "Temp/many/ZETA"},
      {u"\\temp\\MANY\\zeta", "Temp/many/zeta"},
      {u"\\Temp\\many\\zeTA\\LEAF", "Temp/many/ZETA/leaf"},
      {u"\\Temp\\many\\ENTRY-599-WITH-A-NAME-LONG-ENOUGH-TO-FILL-THE-LISTING",
       "Temp/many/entry-599-with-a-name-long-enough-to-fill-the-listing"},
      {u"\\Temp\\many\\zet", "Temp/many/zet"},
      {u"\\Temp\\many\\zetas\\x", "Temp/many/zetas/x"},
  };
  for (const Case& c : cases) {
    std::string host;
    const std::string name(c.path, c.path + wcslen(c.path));
    ASSERT_TRUE(vsCeFs_hostPath(c.path, &host)) << name;
    EXPECT_EQ(host, root.host(c.host)) << name;
  }
}

// Paths deeper and longer than the mapping keeps on the stack map alike: 40
// components of 20 characters, one to be folded past the 32nd, and the same
// refusals.
TEST(CeFsPath, MapsDeepAndLongPaths) {
  CeDeviceRoot root;
  std::string relative = "Temp";
  std::u16string spelt = u"\\Temp";
  std::u16string folded = u"\\Temp";
  // Each name is 19 characters, 20 with its separator, so the spelt path reaches 5 + 40 * 20 = 805
  // characters; level 35 is written in upper case so that it must be folded.
  for (int i = 0; i < 40; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "level-%02d-abcdefghij", i);
    relative += std::string("/") + name;
    ASSERT_EQ(mkdir(root.host(relative).c_str(), 0777), 0) << relative;
    const std::u16string wide(name, name + std::strlen(name));
    spelt += u"\\" + wide;
    std::u16string upper = wide;
    if (i == 35)
      for (char16_t& c : upper)
        c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    folded += u"\\" + upper;
  }
  touch(root.host(relative + "/leaf"));
  ASSERT_GT(spelt.size(), 800u);
  struct Case {
    std::u16string path;
    std::string host;  // empty: refused with ERROR_ACCESS_DENIED
  };
  // The missing new and name keep their spelling below the folded levels; ".." is refused even at
  // this depth.
  const Case cases[] = {
      {spelt + u"\\leaf", relative + "/leaf"},
      {folded + u"\\LEAF", relative + "/leaf"},
      {folded + u"\\new\\name", relative + "/new/name"},
      {spelt + u"\\..\\leaf", ""},
  };
  for (const Case& c : cases) {
    std::string host;
    SetLastError(0);
    const bool ok = vsCeFs_hostPath(c.path.c_str(), &host);
    if (c.host.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    } else {
      ASSERT_TRUE(ok) << c.host;
      EXPECT_EQ(host, root.host(c.host));
    }
  }
}

// A listing that takes many reads gives every name once, "." and ".." too;
// a file or a missing path is no directory.
// A root reached through a link maps as spelt, and a link inside it is
// judged against where the root really is.
TEST(CeFsPath, RootThroughALink) {
  CeDeviceRoot root;
  touch(root.host("Temp/x"));
  ASSERT_EQ(symlink(root.host("Storage").c_str(), root.host("Temp/store").c_str()), 0);
  ASSERT_EQ(symlink("/etc", root.host("Temp/etc").c_str()), 0);
  // A second name for the root; CE_ROOT set to it makes every mapped path begin with the link's
  // spelling.
  const std::string link = root.path() + "-link";
  ASSERT_EQ(symlink(root.path().c_str(), link.c_str()), 0);
  setenv("CE_ROOT", link.c_str(), 1);
  struct Case {
    const char16_t* path;
    const char* host;  // relative to the link, or nullptr when refused
  };
  // Temp/store points at root.host("Storage"), which is not spelt under the link, yet it is
  // accepted because it lies inside the real root; Temp/etc still leaves the root.
  const Case cases[] = {
      {u"\\Temp\\x", "Temp/x"},
      {u"\\TEMP\\X", "Temp/x"},
      {u"\\Temp\\store\\Vostel", "Temp/store/Vostel"},
      {u"\\Temp\\none\\y", "Temp/none/y"},
      {u"\\Temp\\etc", nullptr},
  };
  for (const Case& c : cases) {
    std::string host;
    const std::string name(c.path, c.path + wcslen(c.path));
    SetLastError(0);
    const bool ok = vsCeFs_hostPath(c.path, &host);
    if (c.host == nullptr) {
      EXPECT_FALSE(ok) << name;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << name;
    } else {
      ASSERT_TRUE(ok) << name;
      EXPECT_EQ(host, link + "/" + c.host) << name;
    }
  }
  // Restores CE_ROOT and removes the link so that later tests map under the plain root.
  setenv("CE_ROOT", root.path().c_str(), 1);
  unlink(link.c_str());
}

TEST(CeFsPath, ListsEveryNameOfALargeDirectory) {
  CeDeviceRoot root;
  const std::string dir = root.host("Temp/list");
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  // Starts with "." and ".." because the listing reports them too.
  std::set<std::string> made = {".", ".."};
  for (int i = 0; i < 300; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "entry-%03d-with-a-name-long-enough-to-fill-the-listing", i);
    touch(dir + "/" + name);
    made.insert(name);
  }
  // A multiset, so a name reported twice makes the comparison fail.
  std::multiset<std::string> listed;
  ASSERT_TRUE(vsCeFs_listDirectory(
      dir.c_str(),
      [](void* context, std::string_view name) { static_cast<std::multiset<std::string>*>(context)->emplace(name); },
      &listed));
  EXPECT_EQ(listed, std::multiset<std::string>(made.begin(), made.end()));
  struct Case {
    std::string path;
    int error;
  };
  // The largest name in the set, entry-299..., is a plain file, which gives ENOTDIR; a missing
  // path gives ENOENT; the callback flags any name listed.
  const Case failing[] = {{dir + "/" + *made.rbegin(), ENOTDIR}, {dir + "/none", ENOENT}};
  for (const Case& c : failing) {
    errno = 0;
    EXPECT_FALSE(vsCeFs_listDirectory(
        c.path.c_str(), [](void*, std::string_view) { ADD_FAILURE() << "a name listed"; }, nullptr))
        << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
}

TEST(CeFsPath, UnsetRootFailsWithPathNotFound) {
  CeDeviceRoot root;
  unsetenv("CE_ROOT");
  // Clears the once-only warning flag so that this test sees the warning again.
  vsCeFs_reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetFileAttributesW(u"\\Temp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateFileW(u"\\Temp\\a", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Two mappings fail, yet the warning appears exactly once; EXPECTs do not return early, so the
  // restore below always runs.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CE_ROOT is not set\n");
  setenv("CE_ROOT", root.path().c_str(), 1);
}

TEST(CeFsPath, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A match must cover the whole name: "*.txt" does not match "a.txt.x", "?" needs exactly one
  // character, "*a*a" must match through to the last "a" of "aXaYa", and an empty pattern matches
  // no name that has characters.
  const Case cases[] = {
      {"*.*", "noext", true}, {"*.*", ".", true},     {"*", "a.b", true},     {"*.txt", "A.TXT", true},
      {"*.txt", "a.txt.x", false}, {"a?c", "abc", true}, {"a?c", "ac", false}, {"*b*", "abc", true},
      {"x", "X", true},       {"x", "xy", false},     {"*a*a", "aXaYa", true}, {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vsCeFs_matchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
