// Loading strings through the application object's resource handle and
// filling formats that a language library may have made hostile.
#include "ams/ams_strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ams/ams_resource_ids.h"
#include "ce/proc/process.h"
#include "ce/res/module.h"
#include "ce/testing/devroot.h"
#include "port/host/app_object.h"

namespace {

// A run of n lowercase letters cycling a to z; the test expects it at id 2000 + n.
std::u16string letters(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u'a' + i % 26));
  return s;
}

class AmsStrings : public ::testing::Test {
 protected:
  void SetUp() override { gAppObject.Init(kProgramInstance); }
  void TearDown() override { gAppObject.Term(); }

  // Loads the German fixture library and makes it the resource handle.
  void useGermanLibrary() {
    std::ifstream in(VS_AMS_DE_LIBRARY, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << VS_AMS_DE_LIBRARY;
    // LoadLibraryW opens the library by its device path, so the bytes are first written to the
    // host file that the device root maps to that path.
    std::ofstream(root_.host("Windows/Vostel_AMS.exe.0407.mui"), std::ios::binary) << bytes;
    const HMODULE library = LoadLibraryW(u"\\Windows\\Vostel_AMS.exe.0407.mui");
    ASSERT_NE(library, nullptr);
    gAppObject.setResourceInstance(library);
  }

  CeDeviceRoot root_;
};

// 1205 lies between listed ids and 9999 past them. Both load nothing, and formatting an absent
// text gives an empty text even when arguments are given.
TEST_F(AmsStrings, AMissingIdGivesTheEmptyText) {
  EXPECT_EQ(AmsLoadString(1205), u"");
  EXPECT_EQ(AmsLoadString(9999), u"");
  EXPECT_EQ(AmsFormatString(9999, {u"x", 3}), u"");
}

TEST_F(AmsStrings, LookupsGoToTheResourceHandleAndLongTextsComeBackWhole) {
  EXPECT_EQ(AmsLoadString(IDS_AMS_RESUME_QUESTION), u"Приложение %s приостановлено. Запустить?");
  ASSERT_NO_FATAL_FAILURE(useGermanLibrary());
  EXPECT_EQ(AmsFormatString(IDS_AMS_RESUME_QUESTION, {u"KeyPaint"}),
            u"Anwendung KeyPaint angehalten. Fortsetzen?");
  // Once the German library is the handle, an id it lacks is empty rather than taken from the
  // program module.
  EXPECT_EQ(AmsLoadString(IDS_AMS_EXIT), u"") << "no fallback to the program's own texts";
  // Lengths around 256 units check that longer texts come back whole rather than cut.
  for (const UINT units : {255u, 256u, 300u}) {
    EXPECT_EQ(AmsLoadString(2000 + units), letters(units)) << units << " units";
  }
}

// The first two texts have no conversions and ignore their arguments. The last two show that %d
// takes negatives, INT_MIN included.
TEST_F(AmsStrings, AFormatWithoutConversionsIsUnchangedWhateverTheArguments) {
  EXPECT_EQ(AmsFormatString(IDS_AMS_CHECK_PROGRESS, {5, 7}), u"Проверка (0/0)");
  EXPECT_EQ(AmsFormatString(IDS_AMS_DOWNLOAD_START, {u"x"}), u"Загрузка (0/0)");
  EXPECT_EQ(AmsFormatString(IDS_AMS_INSTALL_PROGRESS, {3, -12}), u"Установка ( 3/-12 )");
  EXPECT_EQ(AmsFormatString(IDS_AMS_DOWNLOAD_FAILED, {-2147483647 - 1}),
            u"Downloading failed, errno=-2147483648");
}

struct FormatCase {
  const char* what;
  std::u16string_view format;
  std::u16string expected;
};

// Only %s with a text and %d with a number are filled, taking the arguments in order, and %% gives
// one percent. Anything else, such as %n, %x or %ls, is copied, and a conversion left over once
// the arguments run out stays literal.
TEST(AmsFormat, OnlyConversionsWithAnArgumentOfTheirKindAreFilled) {
  const FormatCase cases[] = {
      {"%n is copied", u"a%nb", u"a%nb"},
      {"three %s, one argument", u"%s%s%s", u"T%s%s"},
      {"%x is copied", u"%x", u"%x"},
      {"%% gives %", u"100%%", u"100%"},
      {"a lone % at the end", u"50%", u"50%"},
      {"a lone % alone", u"%", u"%"},
      {"%d on a text is copied, the text waits", u"%d:%s", u"%d:T"},
      {"a wide %ls is copied", u"%ls", u"%ls"},
      {"%%s is a percent and an s", u"%%s", u"%s"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(AmsFormat(c.format, {u"T"}), c.expected) << c.what;
  EXPECT_EQ(AmsFormat(u"%d%%%s%d", {42, u"x"}), u"42%x%d");
}

// Ten thousand %s with one argument: only the first is filled and the rest are copied unchanged.
TEST(AmsFormat, TenThousandConversionsFillOnlyTheGivenArgument) {
  std::u16string format;
  for (int i = 0; i < 10000; ++i) format += u"%s";
  const std::u16string out = AmsFormat(format, {u"only"});
  EXPECT_EQ(out, u"only" + format.substr(2));
}

}  // namespace
