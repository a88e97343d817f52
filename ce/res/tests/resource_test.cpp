// Resource look-ups over the fixture image linked into this test
// (tests/fixture.rc) and over damaged copies of it.
#include "ce/res/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"
#include "ce/proc/process.h"
#include "ce/res/module.h"
#include "ce/res/resformats.h"
#include "ce/res/resimage.h"
#include "ce/res/tests/fixture_ids.h"
#include "ce/testing/devroot.h"
#include "ce/ui/resource_defs.h"

// Declared without weak here, so this test needs the fixture image to be linked in.
extern "C" const uint8_t vsCeResourceImageStart[];
extern "C" const uint8_t vsCeResourceImageEnd[];

namespace {

std::u16string load(UINT id, int size, int* count) {
  // The buffer is one unit longer than size and filled with '#'. The unit at [size] is a sentinel
  // that shows any write past the size given to LoadStringW.
  std::vector<WCHAR> buffer(static_cast<size_t>(size) + 1, u'#');
  *count = LoadStringW(nullptr, id, buffer.data(), size);
  EXPECT_EQ(buffer[static_cast<size_t>(size)], u'#')
      << "string " << id << " wrote beyond its buffer of " << size;
  // Stops at the first null, which is the terminator that LoadStringW writes.
  return std::u16string(buffer.data());
}

// Repeats the digits 0 to 9; for example, n = 12 gives "012345678901".
std::u16string digits(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'0' + i % 10));
  return s;
}

TEST(CeResources, LoadStringCopiesWhatFitsAndATerminator) {
  struct Case {
    UINT id;
    int size;
    std::u16string text;
  };
  // A size of 1 leaves room for only the terminator, so the count is 0. A size of 11 keeps 10 of
  // the 11 units. IDS_PAIR's surrogate pair counts as two units. IDS_LONG lives in block 300 / 16
  // + 1 = 19, and a size of 300 keeps 299 digits.
  const Case cases[] = {
      {IDS_HELLO_RU, 1, u""},
      {IDS_HELLO_RU, 64, u"Привет, мир"},
      {IDS_HELLO_RU, 12, u"Привет, мир"},
      {IDS_HELLO_RU, 11, u"Привет, ми"},
      {IDS_HELLO_JA, 4, u"こんに"},
      {IDS_HELLO_JA, 64, u"こんにちは世界"},
      {IDS_QUOTES, 64, u"say \"hi\"\tthen \\ and \"bye\"\n"},
      {IDS_PAIR, 64, u"G clef \U0001D11E."},
      {IDS_LONG, 301, digits(300)},
      {IDS_LONG, 300, digits(299)},
      {IDS_LAST, 64, u"the last id"},
  };
  for (const Case& c : cases) {
    // The error is cleared first, so the test sees whether a success leaves it untouched.
    SetLastError(ERROR_SUCCESS);
    int count = -1;
    const std::u16string text = load(c.id, c.size, &count);
    EXPECT_EQ(text, c.text) << "string " << c.id << ", buffer " << c.size;
    EXPECT_EQ(count, static_cast<int>(c.text.size())) << "string " << c.id << ", buffer " << c.size;
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "string " << c.id << ", buffer " << c.size;
  }
}

TEST(CeResources, MissingStringsAndBadArguments) {
  struct Case {
    const char* what;
    HINSTANCE instance;
    UINT id;
    int size;
    DWORD error;
  };
  // Id 3 lies in present block 1 but in an empty slot. Id 100 maps to block 7, which the fixture
  // lacks. Id 0 is block 1's slot 0, which has length 0. All three read as Missing.
  const Case cases[] = {
      {"an empty slot of a present block", nullptr, 3, 16, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"an absent block", nullptr, 100, 16, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"id 0", nullptr, 0, 16, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"the program's instance, absent id", kProgramInstance, 4, 16, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"another module", reinterpret_cast<HINSTANCE>(0x1000), IDS_HELLO_RU, 16, ERROR_INVALID_HANDLE},
      {"a size of 0", nullptr, IDS_HELLO_RU, 0, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // LoadStringW writes buffer[0] before the look-up, so every failing case still has a writable
    // buffer.
    WCHAR buffer[17] = {u'#'};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadStringW(c.instance, c.id, buffer, c.size), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  SetLastError(ERROR_SUCCESS);
  // A null buffer is rejected before any image is consulted.
  EXPECT_EQ(LoadStringW(nullptr, IDS_HELLO_RU, nullptr, 16), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  WCHAR hello[16];
  EXPECT_EQ(LoadStringW(kProgramInstance, IDS_HELLO_RU, hello, 16), 11)
      << "the program's instance names its image";
}

TEST(CeResources, FindLoadLockAndSize) {
  // Passing kProgramInstance must find the same image as null.
  HRSRC words = FindResourceW(kProgramInstance, MAKEINTRESOURCEW(IDR_WORDS), RT_RCDATA);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, words), 8u);
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, words)));
  ASSERT_NE(data, nullptr);
  // The 16-bit values are stored low byte first.
  const uint8_t expected[] = {0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x01};
  EXPECT_EQ(std::memcmp(data, expected, sizeof expected), 0);
  // This holds only because parse requires every entry offset to be a multiple of 4 from the image
  // start.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 4, 0u) << "resource data is word-aligned";

  HRSRC bar = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_BAR), RT_RCDATA);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, bar), 16u * 2);
  const auto* barWords = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, bar)));
  // Bytes 4 and 5 form the bar's third 16-bit word; -2 is stored as 0xFFFE.
  EXPECT_EQ(barWords[4] | barWords[5] << 8, 0xFFFE) << "I_IMAGENONE is -2 in 16 bits";
  EXPECT_EQ(barWords[8] | barWords[9] << 8, TBSTATE_ENABLED);

  struct Miss {
    const char* what;
    HMODULE module;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  // A textual name is never looked up and reads as name-not-found. A textual type is rejected
  // before the name with ERROR_RESOURCE_TYPE_NOT_FOUND.
  const Miss misses[] = {
      {"absent id", nullptr, MAKEINTRESOURCEW(4), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"an id of another type", nullptr, MAKEINTRESOURCEW(IDR_WORDS), MAKEINTRESOURCEW(5),
       ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a name as text", nullptr, u"IDR_WORDS", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a type as text", nullptr, MAKEINTRESOURCEW(IDR_WORDS), u"RCDATA", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"another module", reinterpret_cast<HMODULE>(0x2000), MAKEINTRESOURCEW(IDR_WORDS), RT_RCDATA,
       ERROR_INVALID_HANDLE},
  };
  for (const Miss& m : misses) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FindResourceW(m.module, m.name, m.type), nullptr) << m.what;
    EXPECT_EQ(GetLastError(), m.error) << m.what;
  }

  // Handles FindResourceW did not give.
  const HRSRC bogus[] = {nullptr, reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(words) + 4),
                         reinterpret_cast<HRSRC>(const_cast<uint8_t*>(vsCeResourceImageStart))};
  for (HRSRC h : bogus) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadResource(nullptr, h), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, h), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

// A copy of the linked image, damaged and put in its place.
class CeResourcesDamaged : public ::testing::Test {
 protected:
  // The constructor copies the linked image. The destructor puts the linked image back, so later
  // tests are not left with a damaged one.
  CeResourcesDamaged() : image_(vsCeResourceImageStart, vsCeResourceImageEnd) {}
  ~CeResourcesDamaged() override { vsCeRes_useImage(nullptr, 0); }

  void putWord(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image_[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  // The byte offset of an entry in the image; for example, index 5 gives 12 + 5 * 20 = 112.
  size_t entryAt(size_t index) const { return CeResLayout::kHeaderSize + index * CeResLayout::kEntrySize; }
  void use() { vsCeRes_useImage(image_.data(), image_.size()); }

  std::vector<uint8_t> image_;
};

TEST_F(CeResourcesDamaged, ABadImageFailsEveryLookUp) {
  // The fixture's entries: string blocks 1, 2, 19, 4096; RCDATA 3, 200.
  const uint32_t size = static_cast<uint32_t>(image_.size());
  struct Damage {
    const char* what;
    size_t at;
    uint32_t value;
    bool added;  // to the word there, else in its place
  };
  // Each damage breaks one parse rule. An offset of 12 lies inside the table. Adding 2 unaligns an
  // offset. Id 50 for entry 1 puts it above block 19 at entry 2. Id 3 for entry 5 repeats entry
  // 4's (type, id).
  const Damage damages[] = {
      {"magic", 0, 0x49524544, false},
      {"version", 4, 2, false},
      {"count beyond the image", CeResLayout::kCountOffset, 0x0CCCCCCC, false},
      {"count overflowing 32 bits", CeResLayout::kCountOffset, 0xFFFFFFFF, false},
      {"offset beyond the end", entryAt(5) + CeResLayout::kEntryOffset, size, false},
      {"size beyond the end", entryAt(5) + CeResLayout::kEntryDataSize, size, false},
      {"offset + size wrapping 32 bits", entryAt(4) + CeResLayout::kEntryDataSize, 0xFFFFFFF0, false},
      {"offset inside the table", entryAt(0) + CeResLayout::kEntryOffset, CeResLayout::kHeaderSize, false},
      {"offset not aligned", entryAt(1) + CeResLayout::kEntryOffset, 2, true},
      {"entries out of order", entryAt(1) + CeResLayout::kEntryId, 50, false},
      {"duplicate entries", entryAt(5) + CeResLayout::kEntryId, 3, false},
  };
  for (const Damage& d : damages) {
    // Each damage starts again from a clean copy, so only one fault is present at a time.
    image_.assign(vsCeResourceImageStart, vsCeResourceImageEnd);
    // When added is set, the value is added to the word already there instead of replacing it.
    putWord(d.at, d.value + (d.added ? vsCeRes_word(image_.data() + d.at) : 0));
    use();
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_WORDS), RT_RCDATA), nullptr) << d.what;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND) << d.what;
    WCHAR buffer[8];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadStringW(nullptr, IDS_HELLO_RU, buffer, 8), 0) << d.what;
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND) << d.what;
    // Even a failed LoadStringW leaves an empty string, because it writes the terminator before
    // the look-up.
    EXPECT_EQ(buffer[0], 0) << d.what;
  }
  image_.assign(vsCeResourceImageStart, vsCeResourceImageEnd);
  // The image is one byte shorter than the header, which parse rejects outright.
  image_.resize(CeResLayout::kHeaderSize - 1);
  use();
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_WORDS), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
}

TEST_F(CeResourcesDamaged, AShortStringBlockFailsOnlyItsStrings) {
  // Block 1 (ids 0-15) cut after its third string: ids 1 and 2 still read.
  const size_t sizeField = entryAt(0) + CeResLayout::kEntryDataSize;
  // Block 1 holds slot 0, an empty string (2 bytes), then IDS_HELLO_RU with 11 units (2 + 22
  // bytes), then IDS_HELLO_JA with 7 units (2 + 14 bytes), for 42 bytes in all. With a size of 43,
  // only 1 byte is left for slot 3's count, so that slot is a bad block.
  const size_t firstThree = 2 + (2 + 2 * 11) + (2 + 2 * 7);
  putWord(sizeField, static_cast<uint32_t>(firstThree + 1));
  use();
  int count = -1;
  EXPECT_EQ(load(IDS_HELLO_JA, 64, &count), u"こんにちは世界");
  WCHAR buffer[8];
  SetLastError(ERROR_SUCCESS);
  // Id 3 needs slot 3, whose 2-byte count does not fit in the remaining byte.
  EXPECT_EQ(LoadStringW(nullptr, 3, buffer, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // A count running past the block.
  image_.assign(vsCeResourceImageStart, vsCeResourceImageEnd);
  const size_t block = vsCeRes_word(image_.data() + entryAt(0) + CeResLayout::kEntryOffset);
  // Slot 0 takes bytes 0 and 1, so string 1's count is at block + 2. The bytes 0xFF, 0x7F give a
  // count of 0x7FFF units, which runs far past the block.
  image_[block + 2] = 0xFF;  // string 1's count
  image_[block + 3] = 0x7F;
  use();
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadStringW(nullptr, IDS_HELLO_RU, buffer, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
  // parse never walks string blocks, so the image stays good and only strings in this block fail.
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_WORDS), RT_RCDATA), nullptr)
      << "other resources stay";
}

TEST(CeResources, AnEmptyImageHasNothing) {
  // A size of 0 parses as an empty image, not a bad one, so the look-up fails as name-not-found
  // rather than data-not-found.
  vsCeRes_useImage(vsCeResourceImageStart, 0);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_WORDS), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  vsCeRes_useImage(nullptr, 0);
}

// Language libraries, loaded from a device root.
class CeResourceLibrary : public ::testing::Test {
 protected:
  // Every test starts with the fixture library installed under the Windows folder of the device
  // root.
  CeResourceLibrary() { install(VS_FIXTURE_LIBRARY, "Windows/fixture.exe.0407.mui", 0); }

  // Copies `from` (its first `cut` bytes when not 0) to a path of the root.
  void install(const std::string& from, const std::string& to, size_t cut) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << from;
    // A nonzero cut truncates the copy to build a damaged library.
    if (cut != 0) bytes.resize(cut);
    std::ofstream(root_.host(to), std::ios::binary) << bytes;
  }

  CeDeviceRoot root_;
};

// A library's strings and resources come only from its own image, and the program's image is
// unaffected.
TEST_F(CeResourceLibrary, StringsAndResourcesComeFromTheLibrary) {
  const HMODULE library = LoadLibraryW(u"\\Windows\\fixture.exe.0407.mui");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library, kProgramInstance);
  WCHAR text[32];
  EXPECT_EQ(LoadStringW(library, IDS_HELLO_RU, text, 32), 11);
  EXPECT_EQ(std::u16string(text), u"Hallo, Welt");
  EXPECT_EQ(LoadStringW(nullptr, IDS_HELLO_RU, text, 32), 11);
  EXPECT_EQ(std::u16string(text), u"Привет, мир") << "the program keeps its own";
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadStringW(library, IDS_HELLO_JA, text, 32), 0) << "no fallback to the program";
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  HRSRC bar = FindResourceW(library, MAKEINTRESOURCEW(IDR_BAR), RT_RCDATA);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SizeofResource(library, bar), 9u * 2);
  const auto* words = static_cast<const uint8_t*>(LockResource(LoadResource(library, bar)));
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[2], 1) << "the library's bar has one button";
  SetLastError(ERROR_SUCCESS);
  // The handle belongs to the library's table, so the program image's indexOfAddress rejects it.
  EXPECT_EQ(LoadResource(nullptr, bar), nullptr) << "a library's entry is not the program's";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Its menu and dialog read as the program's would.
  HRSRC menu = FindResourceW(library, MAKEINTRESOURCEW(IDM_LIBRARY), RT_MENU);
  ASSERT_NE(menu, nullptr);
  std::vector<CeMenuItem> items;
  ASSERT_TRUE(vsCeRes_readMenu(static_cast<const uint8_t*>(LockResource(LoadResource(library, menu))),
                               SizeofResource(library, menu), &items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, u"Menü");
  ASSERT_EQ(items[0].items.size(), 1u);
  EXPECT_EQ(items[0].items[0].text, u"Öffnen");
  HRSRC dialog = FindResourceW(library, MAKEINTRESOURCEW(IDD_LIBRARY), RT_DIALOG);
  ASSERT_NE(dialog, nullptr);
  const void* dialogData = LockResource(LoadResource(library, dialog));
  // The data is not in the program's image, so vsCeRes_dataSize has to find it through the
  // library.
  EXPECT_EQ(vsCeRes_dataSize(dialogData), SizeofResource(library, dialog))
      << "the dialog manager finds its size";
  CeDialogTemplate read;
  ASSERT_TRUE(
      vsCeRes_readDialog(static_cast<const uint8_t*>(dialogData), SizeofResource(library, dialog), &read));
  EXPECT_EQ(read.caption, u"Einstellungen");
  ASSERT_EQ(read.items.size(), 1u);
  EXPECT_EQ(read.items[0].text, u"Lautstärke");
  EXPECT_TRUE(FreeLibrary(library));
  // Only the address is compared here; it is not read.
  EXPECT_EQ(vsCeRes_dataSize(dialogData), 0u) << "a freed library's data is no resource";
}

TEST_F(CeResourceLibrary, CountsAndFailures) {
  // These are not valid libraries: an ELF file, the fixture cut to 40 bytes, and the text of a
  // resource script.
  install("/bin/true", "Windows/elf.0407.mui", 0);
  install(VS_FIXTURE_LIBRARY, "Windows/cut.0407.mui", 40);
  std::ofstream(root_.host("Windows/text.0407.mui")) << "STRINGTABLE BEGIN 1 \"x\" END\n";
  struct Failure {
    const char16_t* path;
    DWORD error;
  };
  const Failure failures[] = {
      {u"\\Windows\\absent.0407.mui", ERROR_MOD_NOT_FOUND},
      {u"\\Nowhere\\absent.0407.mui", ERROR_MOD_NOT_FOUND},
      {u"\\..\\..\\etc\\passwd", ERROR_MOD_NOT_FOUND},
      {u"\\Windows\\elf.0407.mui", ERROR_BAD_EXE_FORMAT},
      {u"\\Windows\\cut.0407.mui", ERROR_BAD_EXE_FORMAT},
      {u"\\Windows\\text.0407.mui", ERROR_BAD_EXE_FORMAT},
  };
  for (const Failure& f : failures) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryW(f.path), nullptr) << vsCeCodepage_utf8(f.path);
    EXPECT_EQ(GetLastError(), f.error) << vsCeCodepage_utf8(f.path);
  }

  const HMODULE first = LoadLibraryW(u"\\Windows\\fixture.exe.0407.mui");
  // A path that differs only in letter case names the same file, so it gets the same handle and
  // one more count.
  const HMODULE second = LoadLibraryW(u"\\windows\\FIXTURE.exe.0407.mui");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first) << "one library per file, counted";
  WCHAR text[32];
  EXPECT_TRUE(FreeLibrary(first));
  // Two loads need two frees, so the first free leaves the library usable.
  EXPECT_EQ(LoadStringW(first, IDS_HELLO_RU, text, 32), 11) << "loaded until its second FreeLibrary";
  EXPECT_TRUE(FreeLibrary(first));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadStringW(first, IDS_HELLO_RU, text, 32), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(ERROR_SUCCESS);
  // The program's own instance is not a loaded library and cannot be freed.
  EXPECT_FALSE(FreeLibrary(kProgramInstance));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  const HMODULE again = LoadLibraryW(u"\\Windows\\fixture.exe.0407.mui");
  ASSERT_NE(again, nullptr);
  // Reloading after the last free gives a new handle, so the old one stays invalid.
  EXPECT_NE(again, first) << "a freed handle stays stale";
  EXPECT_TRUE(FreeLibrary(again));
}

}  // namespace
