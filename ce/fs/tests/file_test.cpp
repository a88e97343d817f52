/*
 * Drives the CE file calls (CreateFileW, ReadFile, WriteFile, SetFilePointer, SetEndOfFile, moves,
 * deletes, attributes, finds and _wfopen) on a fresh CeDeviceRoot per test, and checks each result
 * both through the calls themselves and by reading the host files under root.host. CE paths are
 * spelt with backslashes, often in another case than the host names, so that case folding runs on
 * every path. Failures are checked as a pair of a false result and the last error, with the last
 * error cleared first so that a leftover value cannot pass. Helpers wrap CreateFileW and keep the
 * open's error across the handle's close.
 */
#include "ce/fs/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "ce/base/lasterror.h"
#include "ce/fs/dirops.h"
#include "ce/fs/find.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"

namespace {

// Binary, so the bytes come back exactly, NULs included; when the file cannot be opened, the
// stream yields nothing and the result is the empty string.
std::string readHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// No security attributes and no template; share defaults to 0, an exclusive open, which the
// sharing test relies on when it leaves the argument out.
HANDLE openFile(const char16_t* path, DWORD access, DWORD disposition, DWORD share = 0) {
  return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether an open succeeds; the handle is closed, the last error kept.
bool openCase(const char16_t* path, DWORD disposition) {
  HANDLE h = openFile(path, GENERIC_READ | GENERIC_WRITE, disposition);
  const bool ok = h != INVALID_HANDLE_VALUE;
  // Read before CloseHandle, which may set the last error itself; SetLastError then restores the
  // open's own error, so the table sees what the open reported.
  const DWORD error = GetLastError();
  if (ok) CloseHandle(h);
  SetLastError(error);
  return ok;
}

// Trace: 11 bytes are written and the pointer is at 11; FILE_END -5 gives 6; a read of 16 returns
// the 5 bytes "world", and a second read succeeds with 0 bytes at the end; the pointer set to 5
// and SetEndOfFile cut the file to "hello".
TEST(CeFsFile, ReadWriteSeekTruncate) {
  CeDeviceRoot root;
  HANDLE f = openFile(u"\\Temp\\a.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(SetFilePointer(f, -5, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(f, buffer, 16, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "world");  // short at the end
  ASSERT_TRUE(ReadFile(f, buffer, 16, &n, nullptr));
  EXPECT_EQ(n, 0u);
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(f, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 0);
  ASSERT_TRUE(SetEndOfFile(f));
  // Preset to 7 so the check proves GetFileSize writes the high word rather than leaving it alone.
  DWORD sizeHigh = 7;
  EXPECT_EQ(GetFileSize(f, &sizeHigh), 5u);
  EXPECT_EQ(sizeHigh, 0u);
  EXPECT_TRUE(FlushFileBuffers(f));
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(readHost(root.host("Temp/a.bin")), "hello");

  // The other case still finds a.bin; the handle is read-only, so WriteFile is refused with
  // ERROR_ACCESS_DENIED even with the pointer inside the file.
  HANDLE r = openFile(u"\\TEMP\\A.BIN", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(r, nullptr), 5u);
  EXPECT_EQ(SetFilePointer(r, -1, nullptr, FILE_END), 4u);
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(r);

  // CREATE_ALWAYS on an existing file succeeds, truncates it to 0 and leaves ERROR_ALREADY_EXISTS
  // as the last error; OPEN_ALWAYS on a new name leaves ERROR_SUCCESS.
  HANDLE again = openFile(u"\\Temp\\a.bin", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(again, nullptr), 0u);
  CloseHandle(again);
  HANDLE fresh = openFile(u"\\Temp\\b.bin", GENERIC_WRITE, OPEN_ALWAYS);
  ASSERT_NE(fresh, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(fresh);
}

// A handle's file pointer moves as the host's lseek moves a descriptor's:
// each move, refused or not, is checked against lseek on a descriptor of the
// same file; then reads, writes and the end of file follow the pointer, and
// two handles of one file keep a pointer each.
TEST(CeFsFile, FilePointerMovesAsTheHostsWould) {
  CeDeviceRoot root;
  // Read and write sharing lets the second handle g open the same file later on.
  HANDLE f = openFile(u"\\Temp\\p.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                      FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "0123456789", 10, &n, nullptr));
  // An independent host descriptor of the same file, moved to 10 to match f's pointer after its
  // 10-byte write, so that each move below can be compared with lseek.
  const int host = open(root.host("Temp/p.bin").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(host, 0);
  ASSERT_EQ(lseek(host, 10, SEEK_SET), 10);
  // Without the high word, SetFilePointer takes only the low 32 bits as a signed distance; with
  // it, the full 64-bit offset.
  struct Move {
    int64_t offset;
    bool high;  // passes the high word
    DWORD method;
  };
  const Move moves[] = {
      {0, false, FILE_CURRENT},
      {-3, false, FILE_CURRENT},
      {2, false, FILE_BEGIN},
      {-1, false, FILE_END},
      {-11, false, FILE_END},
      {-10, false, FILE_CURRENT},
      {-1, false, FILE_BEGIN},
      {4, false, FILE_END},
      {int64_t{1} << 32, true, FILE_BEGIN},
      {-1, true, FILE_CURRENT},
      {int64_t{1} << 62, true, FILE_BEGIN},
      {INT64_MAX, true, FILE_CURRENT},
      {INT64_MIN, true, FILE_END},
      {7, true, FILE_BEGIN},
  };
  // Indexed by the move method, which holds because FILE_BEGIN, FILE_CURRENT and FILE_END are 0, 1
  // and 2.
  const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  for (const Move& m : moves) {
    const std::string what = std::to_string(m.offset) + " from " + std::to_string(m.method);
    // The upper 32 bits of the offset: 1 << 32 gives high 1 and low 0, while -1 gives high and low
    // both -1.
    LONG high = static_cast<LONG>(static_cast<uint64_t>(m.offset) >> 32);
    SetLastError(0);
    const DWORD low = SetFilePointer(f, static_cast<LONG>(m.offset), m.high ? &high : nullptr, m.method);
    // The host gets the full offset only when the high word is passed; otherwise the low 32 bits,
    // sign-extended. Traced from 10: 10, 7, 2, 9, then -11 from the end is refused, as are -10
    // from the current position and -1 from the beginning; then 14, 4294967296, 4294967295, and
    // finally 7.
    const off_t want = lseek(host, m.high ? m.offset : static_cast<LONG>(m.offset), whence[m.method]);
    // Whenever lseek refuses (a negative result or an overflow), the CE call must answer
    // INVALID_SET_FILE_POINTER with ERROR_INVALID_PARAMETER.
    if (want < 0) {
      EXPECT_EQ(low, INVALID_SET_FILE_POINTER) << what;
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << what;
    } else {
      // Rebuilds the 64-bit position from the returned high and low words; without the high word,
      // only the low 32 bits of the host's answer are compared.
      const uint64_t got = (m.high ? static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 : 0) | low;
      EXPECT_EQ(got, m.high ? static_cast<uint64_t>(want) : static_cast<uint32_t>(want)) << what;
      EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << what;
    }
    // Checked after every move, refused ones included, so a refused move must leave the pointer
    // where the host leaves its own.
    EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_CURRENT), static_cast<uint32_t>(lseek(host, 0, SEEK_CUR)))
        << what;
  }
  close(host);
  // At 7: a read, a write past the end after a move, the end set at the pointer.
  char buffer[8] = {};
  ASSERT_TRUE(ReadFile(f, buffer, 2, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "78");
  // Two bytes past the end of 10 is 12; writing there fills bytes 10 and 11 with zeros, which
  // gives the 14 bytes checked below.
  ASSERT_EQ(SetFilePointer(f, 2, nullptr, FILE_END), 12u);
  ASSERT_TRUE(WriteFile(f, "ab", 2, &n, nullptr));
  EXPECT_EQ(readHost(root.host("Temp/p.bin")), std::string("0123456789\0\0ab", 14));
  // The write left the pointer at 14; moving back 4 gives 10, and SetEndOfFile cuts the file back
  // there.
  ASSERT_EQ(SetFilePointer(f, -4, nullptr, FILE_CURRENT), 10u);
  ASSERT_TRUE(SetEndOfFile(f));
  EXPECT_EQ(GetFileSize(f, nullptr), 10u);
  // A second handle: its own pointer; its write moves the end the first sees.
  HANDLE g = openFile(u"\\Temp\\p.bin", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING,
                      FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(g, INVALID_HANDLE_VALUE);
  // A fresh handle starts at 0, whatever f's pointer is.
  EXPECT_EQ(SetFilePointer(g, 0, nullptr, FILE_CURRENT), 0u);
  ASSERT_TRUE(ReadFile(g, buffer, 3, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "012");
  ASSERT_EQ(SetFilePointer(g, 0, nullptr, FILE_END), 10u);
  // g writes at 10 and grows the file to 13; f's pointer stays at 10, yet FILE_END through f sees
  // the new end.
  ASSERT_TRUE(WriteFile(g, "XYZ", 3, &n, nullptr));
  EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_CURRENT), 10u);
  EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_END), 13u);
  EXPECT_EQ(SetFilePointer(f, -3, nullptr, FILE_CURRENT), 10u);
  ASSERT_TRUE(ReadFile(f, buffer, 8, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "XYZ");
  CloseHandle(g);
  CloseHandle(f);
}

// Host files f ("1") and g ("2") sit in Temp for the rows and the checks after them.
TEST(CeFsFile, ErrorTable) {
  CeDeviceRoot root;
  std::ofstream(root.host("Temp/f")) << "1";
  std::ofstream(root.host("Temp/g")) << "2";
  // run reports whether the call succeeded; every row must fail with exactly its error.
  struct Row {
    const char* name;
    bool (*run)();
    DWORD error;
  };
  // In order: a missing last name gives ERROR_FILE_NOT_FOUND, even when its directory is spelt in
  // another case; a missing or non-directory component before it gives ERROR_PATH_NOT_FOUND. A
  // move of a missing source reports the missing source before an existing target.
  const Row rows[] = {
      {"missing file", [] { return openCase(u"\\Temp\\none", OPEN_EXISTING); }, ERROR_FILE_NOT_FOUND},
      {"missing file, directory in another case", [] { return openCase(u"\\TEMP\\none", OPEN_EXISTING); },
       ERROR_FILE_NOT_FOUND},
      {"missing file in a missing directory's place",
       [] { return openCase(u"\\Temp\\none\\f", OPEN_EXISTING); }, ERROR_PATH_NOT_FOUND},
      {"missing directory", [] { return openCase(u"\\NoDir\\f", OPEN_EXISTING); }, ERROR_PATH_NOT_FOUND},
      {"file as directory", [] { return openCase(u"\\Temp\\f\\x", OPEN_EXISTING); }, ERROR_PATH_NOT_FOUND},
      {"directory as file", [] { return openCase(u"\\Temp", OPEN_EXISTING); }, ERROR_ACCESS_DENIED},
      {"truncate of missing", [] { return openCase(u"\\Temp\\none", TRUNCATE_EXISTING); },
       ERROR_FILE_NOT_FOUND},
      {"truncate of directory", [] { return openCase(u"\\TEMP", TRUNCATE_EXISTING); }, ERROR_ACCESS_DENIED},
      {"create new on existing", [] { return openCase(u"\\Temp\\f", CREATE_NEW); }, ERROR_FILE_EXISTS},
      {"bad disposition", [] { return openCase(u"\\Temp\\f", 9); }, ERROR_INVALID_PARAMETER},
      {"existing directory", [] { return CreateDirectoryW(u"\\Temp", nullptr) != FALSE; },
       ERROR_ALREADY_EXISTS},
      {"move onto existing", [] { return MoveFileW(u"\\Temp\\f", u"\\Temp\\g") != FALSE; },
       ERROR_ALREADY_EXISTS},
      {"move of missing", [] { return MoveFileW(u"\\Temp\\none", u"\\Temp\\h") != FALSE; },
       ERROR_FILE_NOT_FOUND},
      {"move out of a missing directory", [] { return MoveFileW(u"\\Temp\\none\\f", u"\\Temp\\h") != FALSE; },
       ERROR_PATH_NOT_FOUND},
      {"move of missing onto existing", [] { return MoveFileW(u"\\Temp\\none", u"\\Temp\\g") != FALSE; },
       ERROR_FILE_NOT_FOUND},
      {"move into a missing directory", [] { return MoveFileW(u"\\Temp\\f", u"\\Temp\\none\\h") != FALSE; },
       ERROR_PATH_NOT_FOUND},
      {"delete missing", [] { return DeleteFileW(u"\\Temp\\none") != FALSE; }, ERROR_FILE_NOT_FOUND},
      {"delete directory", [] { return DeleteFileW(u"\\Temp") != FALSE; }, ERROR_ACCESS_DENIED},
      {"remove missing directory", [] { return RemoveDirectoryW(u"\\none") != FALSE; }, ERROR_FILE_NOT_FOUND},
      {"attributes of missing", [] { return GetFileAttributesW(u"\\x\\y") != INVALID_FILE_ATTRIBUTES; },
       ERROR_PATH_NOT_FOUND},
      {"attributes of missing file",
       [] { return GetFileAttributesW(u"\\Temp\\none") != INVALID_FILE_ATTRIBUTES; }, ERROR_FILE_NOT_FOUND},
      {"attributes below a file",
       [] { return GetFileAttributesW(u"\\Temp\\f\\x") != INVALID_FILE_ATTRIBUTES; }, ERROR_PATH_NOT_FOUND},
      {"attributes in a missing directory",
       [] { return GetFileAttributesW(u"\\Temp\\none\\f") != INVALID_FILE_ATTRIBUTES; },
       ERROR_PATH_NOT_FOUND},
      {"open two levels below a missing directory",
       [] { return openCase(u"\\TEMP\\none\\deeper\\f", OPEN_EXISTING); }, ERROR_PATH_NOT_FOUND},
      {"status of missing file",
       [] {
         WIN32_FILE_ATTRIBUTE_DATA data;
         return GetFileAttributesExW(u"\\temp\\NONE", GetFileExInfoStandard, &data) != FALSE;
       },
       ERROR_FILE_NOT_FOUND},
  };
  for (const Row& row : rows) {
    // Cleared so that a call which fails without setting an error cannot pass on a leftover value.
    SetLastError(0);
    EXPECT_FALSE(row.run()) << row.name;
    EXPECT_EQ(GetLastError(), row.error) << row.name;
  }
  // A last name missing as spelt but there in another case opens that file.
  for (const char16_t* path : {u"\\Temp\\F", u"\\temp\\G"}) {
    HANDLE h = openFile(path, GENERIC_READ, OPEN_EXISTING);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // Still "2": the refused move onto g and the read-only opens left it untouched.
  EXPECT_EQ(readHost(root.host("Temp/g")), "2");
  // MOVEFILE_REPLACE_EXISTING lets f overwrite g, so g then holds "1" and f is gone.
  ASSERT_TRUE(MoveFileExW(u"\\Temp\\f", u"\\Temp\\g", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(readHost(root.host("Temp/g")), "1");
  EXPECT_EQ(GetFileAttributesW(u"\\Temp\\f"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(u"\\temp"), FILE_ATTRIBUTE_DIRECTORY);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"\\Temp\\g", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 1u);
  WIN32_FILE_ATTRIBUTE_DATA folded{};
  ASSERT_TRUE(GetFileAttributesExW(u"\\TEMP\\G", GetFileExInfoStandard, &folded));
  EXPECT_EQ(folded.nFileSizeLow, 1u);
  // A plain file reports FILE_ATTRIBUTE_NORMAL, and a nonzero high word shows the write time was
  // filled in.
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  // The directory is made and removed under different spellings, and G deletes g, so each call
  // folds case.
  ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\d", nullptr));
  ASSERT_TRUE(RemoveDirectoryW(u"\\Temp\\D"));
  ASSERT_TRUE(DeleteFileW(u"\\Temp\\G"));
  ULARGE_INTEGER available{}, total{};
  // A null free-bytes pointer is accepted; only the available and total counts are asked for.
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\", &available, &total, nullptr));
  EXPECT_GT(total.QuadPart, 0u);
}

// While the peer process runs with "hold" and has written "ready", even an open that shares
// reading is refused; after the peer ends with status 0, an exclusive open succeeds.
TEST(CeFsFile, ShareModeZeroHeldByAnotherProcess) {
  CeDeviceRoot root;
  CeChild child;
  ASSERT_TRUE(vsCeTest_spawn({vsCeTest_selfDirectory() + "/../testing/ce_test_peer", "hold", "\\Temp\\held"},
                             &child));
  std::string line;
  ASSERT_TRUE(vsCeTest_readLine(&child, &line));
  ASSERT_EQ(line, "ready");
  EXPECT_EQ(openFile(u"\\Temp\\held", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(vsCeTest_finish(&child).status, 0);
  HANDLE h = openFile(u"\\Temp\\held", GENERIC_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  // In one process too: a second open of an exclusively held file fails.
  EXPECT_EQ(openFile(u"\\Temp\\held", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  // With the exclusive handle closed, two opens that each share reading coexist.
  HANDLE s1 = openFile(u"\\Temp\\held", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  HANDLE s2 = openFile(u"\\Temp\\held", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  EXPECT_NE(s1, INVALID_HANDLE_VALUE);
  EXPECT_NE(s2, INVALID_HANDLE_VALUE);
  CloseHandle(s1);
  CloseHandle(s2);
}

// Host setup: a 3-byte a.txt, an empty noext with no dot, and a directory sub.
TEST(CeFsFile, FindListsEveryNameForStarDotStar) {
  CeDeviceRoot root;
  std::ofstream(root.host("Temp/a.txt")) << "abc";
  std::ofstream(root.host("Temp/noext")) << "";
  mkdir(root.host("Temp/sub").c_str(), 0777);
  struct Case {
    const char16_t* pattern;
    std::set<std::u16string> names;
  };
  // "*.*" matches names without a dot, "." and ".." included; "*.TXT" folds case; "?" takes
  // exactly one character.
  const Case cases[] = {
      {u"\\Temp\\*.*", {u".", u"..", u"a.txt", u"noext", u"sub"}},
      {u"\\temp\\*.TXT", {u"a.txt"}},
      {u"\\Temp\\?oext", {u"noext"}},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(c.pattern, &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::set<std::u16string> seen;
    do {
      seen.insert(data.cFileName);
      if (std::u16string(data.cFileName) == u"a.txt") {
        EXPECT_EQ(data.nFileSizeLow, 3u);
      }
      if (std::u16string(data.cFileName) == u"sub") {
        EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
      }
    } while (FindNextFileW(find, &data));
    // The walk ends when FindNextFileW fails, and the last error must then be ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    // The names are compared as sets, so the order of the host listing does not matter; the
    // message narrows the first 8 pattern characters to bytes.
    EXPECT_TRUE(seen == c.names) << std::string(c.pattern, c.pattern + 8);
    EXPECT_TRUE(FindClose(find));
  }
  WIN32_FIND_DATAW data;
  // No match in an existing directory gives ERROR_FILE_NOT_FOUND; a missing directory, a folded
  // directory with a missing child, or a file used as a directory gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(u"\\Temp\\*.none", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  for (const char16_t* missing : {u"\\Nope\\*.*", u"\\TEMP\\nope\\*.*", u"\\Temp\\a.txt\\*.*"}) {
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(missing, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  }
}

TEST(CeFsFile, WfopenBinaryModes) {
  CeDeviceRoot root;
  // "wb" creates the file and "ab" appends to it through another spelling; since both modes are
  // binary, the host bytes are exactly "a\nb".
  FILE* out = _wfopen(u"\\Temp\\s.txt", u"wb");
  ASSERT_NE(out, nullptr);
  std::fputs("a\n", out);
  std::fclose(out);
  out = _wfopen(u"\\Temp\\S.TXT", u"ab");
  ASSERT_NE(out, nullptr);
  std::fputs("b", out);
  std::fclose(out);
  EXPECT_EQ(readHost(root.host("Temp/s.txt")), "a\nb");
  EXPECT_EQ(_wfopen(u"\\Temp\\none", u"rb"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A text mode is refused even for a file that exists; no last error is checked here.
  EXPECT_EQ(_wfopen(u"\\Temp\\s.txt", u"rt"), nullptr);
}

}  // namespace
