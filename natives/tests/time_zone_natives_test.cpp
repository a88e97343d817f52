// The time-zone natives: the ID lookup, the row copy into a zone object,
// the ID and count getters and the default zone option.
#include "natives/time_zone_natives.h"

#include <string>
#include <vector>

#include "natives/tests/parameter_call.h"
#include "natives/time_zone_rows.h"
#include "tools/testport/test_port.h"
#include "vm/core/natives/native_fields.h"
#include "vm/services/text/option.h"

namespace {

// Tests the time-zone natives against the built-in zone rows: looking up an ID to its row index,
// the ID and row-count getters, copying a row into a TimeZoneImpl object's ten int fields, and the
// default ID taken from the option store. SetUp initialises the option store after the base setup,
// and TearDown clears port options, so a default set by one test does not carry over. Zone objects
// are built in slot 1 with every field set to a marker, so fields that a copy leaves alone stay
// visible.
#define ZONE(name) Java_com_sun_cldc_util_j2me_TimeZoneImpl_##name

constexpr char kZoneClass[] = "com/sun/cldc/util/j2me/TimeZoneImpl";
// None of the values copied in these cases equals this marker, so a field still holding it was not
// written.
constexpr int32_t kUntouched = 12345;

// The order matches the row's fields, rawOffset through endDayOfWeek, and every expected vector
// below follows it.
const char* const kFieldNames[] = {"rawOffset", "startTime",      "endTime",  "dstSavings", "startMonth",
                                   "startDay",  "startDayOfWeek", "endMonth", "endDay",     "endDayOfWeek"};

class TimeZoneNativesTest : public ParameterCallTest {
 protected:
  void SetUp() override {
    ParameterCallTest::SetUp();
    vsOption_initialize();
  }
  void TearDown() override {
    vsTestPort_clearOptions();
    ParameterCallTest::TearDown();
  }
  // The ID is passed as UTF-16 units built in slot 0; the answer is a row index, or -1 when no ID
  // matches exactly.
  static int32_t find(const std::u16string& id) { return invoke(ZONE(nFindIndex), {0, units(0, id)}); }
  static std::string idAt(int32_t index) {
    return text(static_cast<VmRef>(invoke(ZONE(nGetId), {0, word(index)})));
  }
  // A zone object whose ten fields are kUntouched, in slot 1.
  static VmRef untouchedZone() {
    const VmRef zone = instance(1, kZoneClass);
    for (const char* name : kFieldNames) vsNativeMethod_setFieldByName(name, "I", zone, kUntouched);
    return zone;
  }
  static std::vector<int32_t> fields(VmRef zone) {
    std::vector<int32_t> values;
    for (const char* name : kFieldNames) values.push_back(vsNativeMethod_getFieldByName(name, "I", zone));
    return values;
  }
};

TEST_F(TimeZoneNativesTest, FindsIdsExactly) {
  const struct {
    std::u16string id;
    int32_t index;
  } cases[] = {
      {u"Asia/Tokyo", 263},
      {u"asia/tokyo", -1},
      {u"GMT", 0},
      {u"UTC", 1},
      {u"Pacific/Kiritimati", 319},
      {u"Asia/Toky", -1},
      {u"Asia/Tokyo2", -1},
      {u"", -1},
      // Each unit is compared whole, not by its low byte.
      {u"\u0147MT", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find(c.id), c.index) << std::string(c.id.begin(), c.id.end());
  }
  // A null ID answers -1 without leaving an exception pending.
  EXPECT_EQ(invoke(ZONE(nFindIndex), {0, 0}), -1) << "null ID";
  EXPECT_EQ(takePending(), "");
}

TEST_F(TimeZoneNativesTest, IdsAndCount) {
  EXPECT_EQ(invoke(ZONE(nGetCount), {0}), kVsTimeZoneRowCount);
  const struct {
    int32_t index;
    const char* id;
  } cases[] = {
      {0, "GMT"},
      {7, "America/Los_Angeles"},
      {81, "America/Sao_Paulo"},
      {95, "Australia/Sydney"},
      {161, "Europe/London"},
      {230, "Asia/Calcutta"},
      {263, "Asia/Tokyo"},
      {316, "Pacific/Chatham"},
      {319, "Pacific/Kiritimati"},
      {320, "(null)"},
      {-1, "(null)"},
  };
  // Indexes 320 and -1 fall outside the table, and nGetId answers null for them, shown as (null).
  for (const auto& c : cases) EXPECT_EQ(idAt(c.index), c.id) << c.index;
  // Every ID finds its own row.
  for (int32_t i = 0; i < kVsTimeZoneRowCount; ++i) {
    const std::string id = idAt(i);
    ASSERT_EQ(find(std::u16string(id.begin(), id.end())), i) << id;
  }
}

// The hand-fixed rows, as the table must hold them.
TEST_F(TimeZoneNativesTest, FixedRows) {
  const struct {
    int32_t index;
    std::vector<int32_t> values;  // rawOffset .. endDayOfWeek
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},         {7, {-480, 120, 120, 60, 3, 1, -1, 9, -1, 1}},
      {81, {-180, 0, 0, 60, 9, 1, -1, 1, 11, -1}}, {95, {600, 120, 180, 60, 9, -1, 1, 2, -1, 1}},
      {161, {0, 60, 60, 60, 2, -1, 1, 9, -1, 1}},  {230, {330, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {263, {540, 0, 0, 0, 0, 0, 0, 0, 0, 0}},     {316, {765, 165, 225, 60, 9, 1, -1, 2, 15, -1}},
  };
  for (const auto& c : cases) {
    // The table is read directly, in minutes and rule values, before any conversion by nCopyRow.
    const VsTimeZoneRow& r = kVsTimeZoneRows[c.index];
    const std::vector<int32_t> row = {r.rawOffset,  r.startTime,   r.endTime,        r.dstSavings,
                                      r.startMonth, r.startDay,    r.startDayOfWeek, r.endMonth,
                                      r.endDay,     r.endDayOfWeek};
    EXPECT_EQ(row, c.values) << c.index;
  }
}

// Only the table's non-zero values reach the object: minutes become
// milliseconds, the rule bytes are copied as they are.
TEST_F(TimeZoneNativesTest, CopiesNonZeroValues) {
  // Minutes are multiplied by 60000: Tokyo's 540 gives 32400000, Calcutta's 330 gives 19800000,
  // Los Angeles' -480 gives -28800000, and its start time of 120 gives 7200000. The zero fields of
  // the GMT, Tokyo and Calcutta rows keep the marker.
  const int32_t k = kUntouched;
  const struct {
    int32_t index;
    std::vector<int32_t> expected;
  } cases[] = {
      {0, {k, k, k, k, k, k, k, k, k, k}},
      {263, {32400000, k, k, k, k, k, k, k, k, k}},
      {230, {19800000, k, k, k, k, k, k, k, k, k}},
      {7, {-28800000, 7200000, 7200000, 3600000, 3, 1, -1, 9, -1, 1}},
      {95, {36000000, 7200000, 10800000, 3600000, 9, -1, 1, 2, -1, 1}},
      // Outside the table nothing is set.
      {320, {k, k, k, k, k, k, k, k, k, k}},
      {-1, {k, k, k, k, k, k, k, k, k, k}},
  };
  for (const auto& c : cases) {
    // Each case builds a fresh zone in slot 1, so one row's copy cannot hide another's.
    const VmRef zone = untouchedZone();
    invoke(ZONE(nCopyRow), {zone, word(c.index)});
    EXPECT_EQ(fields(slot(1)), c.expected) << "row " << c.index;
  }
  EXPECT_EQ(takePending(), "");
}

TEST_F(TimeZoneNativesTest, DefaultZoneIsTheOption) {
  // Without a port option, the built-in default Asia/Tokyo is answered; setting default.timezone
  // replaces it.
  EXPECT_EQ(text(static_cast<VmRef>(invoke(ZONE(nGetDefaultId), {0}))), "Asia/Tokyo") << "built-in default";
  vsTestPort_setOption("default.timezone", "Europe/London");
  EXPECT_EQ(text(static_cast<VmRef>(invoke(ZONE(nGetDefaultId), {0}))), "Europe/London");
}

}  // namespace
