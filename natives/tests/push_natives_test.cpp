// The push natives over recording fakes of the push porting functions,
// which call back into the natives' push list as the port does: a listing
// with no registration, the entries a listing keeps, a failing listing,
// the connection information's one fill, what registrations and alarms
// hand the port, and null arguments.
#include "natives/push_natives.h"

#include <string>
#include <vector>

#include "natives/tests/rms_natives_fixture.h"
#include "port/jk_push.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

namespace {

// Every fake port call appends one line here, so each test can compare the exact order of calls
// and what they passed.
std::vector<std::string> gCalls;
// The result the fakes return. The info fake returns it only when it is not kJkPushOk.
int32_t gAnswer = 0;
// What the fake listing hands over: URL, entry suite name (empty: none).
std::vector<std::pair<std::u16string, std::u16string>> gOffers;
// What vsPush_queueIncoming answered for each offer during the last listing, one entry per offer.
std::vector<int32_t> gOfferAnswers;
// The result of the second vsPush_fillConnectionInfo inside one info call; it stays -1 until an
// info call reaches that point.
int32_t gSecondFill = -1;

// Narrows each UTF-16 unit to one char, which is enough for the ASCII texts these tests pass.
std::string utf8(const JkPushText& t) {
  std::string out;
  for (int32_t i = 0; i < t.length; ++i) out += static_cast<char>(t.chars[i]);
  return out;
}

// Points at the string's own units without copying, so the string must outlive the result; that is
// why the fakes use static strings.
JkPushText pair(const std::u16string& s) {
  return {reinterpret_cast<const uint16_t*>(s.data()), static_cast<int32_t>(s.size())};
}

}  // namespace

int32_t JkPushRegisterConnection(const JkPushRegistration* r) {
  gCalls.push_back("register " + utf8(r->url) + " " + utf8(r->midlet) + " " + utf8(r->filter) + " " +
                   utf8(r->suite.name) + " " + utf8(r->suite.vendor));
  return gAnswer;
}
int32_t JkPushUnregisterConnection(const uint16_t* url, int32_t length) {
  gCalls.push_back("unregister " + utf8({url, length}));
  return gAnswer;
}
// Besides recording the call, this checks three things: queueing is refused outside a listing, a
// first fill answers 1, and a second fill's answer is kept for the test. It reports kJkPushOk only
// when the first fill took.
int32_t JkPushGetConnectionInfo(const uint16_t* url, int32_t length, JkPushList* list) {
  gCalls.push_back("info " + utf8({url, length}));
  if (gAnswer != kJkPushOk) return gAnswer;
  static const std::u16string midlet = u"tests.Push", filter = u"+1555*", name = u"Suite", vendor = u"Vendor";
  const JkPushInfo info{pair(midlet), pair(filter), {pair(name), pair(vendor)}};
  EXPECT_EQ(vsPush_queueIncoming(list, info.midlet.chars, 3, nullptr), 0) << "queued outside a listing";
  const int32_t first = vsPush_fillConnectionInfo(list, &info);
  gSecondFill = vsPush_fillConnectionInfo(list, &info);
  return first == 1 ? kJkPushOk : kJkPushFailed;
}
// Queues each offered URL in order. An empty suite name queues the entry with a null suite.
int32_t JkPushListConnections(const JkPushSuite* suite, int32_t flags, JkPushList* list) {
  gCalls.push_back("list " + utf8(suite->name) + " " + utf8(suite->vendor) + " " + std::to_string(flags));
  gOfferAnswers.clear();
  static const std::u16string vendor = u"Vendor";
  for (const auto& [url, name] : gOffers) {
    const JkPushSuite entry{pair(name), pair(vendor)};
    gOfferAnswers.push_back(vsPush_queueIncoming(list, reinterpret_cast<const uint16_t*>(url.data()),
                                                 static_cast<int32_t>(url.size()),
                                                 name.empty() ? nullptr : &entry));
  }
  return gAnswer;
}
// Rebuilds the 64-bit time from its two words and hands back 0x1234 as the previous alarm, which
// the native returns.
int32_t JkPushRegisterAlarm(const JkPushAlarm* a, int64_t* previous) {
  gCalls.push_back("alarm " + utf8(a->midlet) + " " +
                   std::to_string(uint64_t{a->timeHigh} << 32 | a->timeLow) + " " + utf8(a->suite.name) +
                   " " + utf8(a->suite.vendor));
  *previous = 0x1234;
  return gAnswer;
}

namespace {

#define STORAGE(name) Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_##name
constexpr char kInfoClass[] = "jp/co/orvex/cldc/io/j2me/PushConnectionInfo";
constexpr char kErrorClass[] = "jp/co/orvex/cldc/io/j2me/PushNativeError";

class PushNativesTest : public RmsNativesTest {
 protected:
  // Clears the natives' own list, so entries left by an earlier test cannot show up in this one.
  void SetUp() override {
    RmsNativesTest::SetUp();
    gCalls.clear();
    gOffers.clear();
    gAnswer = 0;
    call(STORAGE(clearConnections), {});
  }
  // The entries a listing left, taken one by one until null.
  std::vector<std::string> takeAll() {
    std::vector<std::string> out;
    // Stops at null, or after 10 entries so that a list that never ends cannot loop forever.
    for (int i = 0; i < 10; ++i) {
      const VmRef s = static_cast<VmRef>(call(STORAGE(nextConnection), {}));
      if (s == 0) break;
      out.push_back(text(s));
    }
    return out;
  }
  // Lists for suite "Suite" of vendor "Vendor", whose strings sit in slots 0 and 1.
  int32_t list(int32_t flags) {
    return call(STORAGE(listConnections),
                {string(0, "Suite"), string(1, "Vendor"), static_cast<VmWord>(flags)});
  }
  std::string field(VmRef object, const char* name) {
    return text(vsNativeMethod_getObjectFieldByName(name, "Ljava/lang/String;", object));
  }
};

TEST_F(PushNativesTest, ListingWithNoRegistrationAnswersZeroAndTheNextEntryIsNull) {
  // With nothing offered, the listing answers 0 and calls the port exactly once with the flags.
  EXPECT_EQ(list(1), 0);
  EXPECT_EQ(gCalls, std::vector<std::string>{"list Suite Vendor 1"});
  EXPECT_EQ(call(STORAGE(nextConnection), {}), 0);
  EXPECT_EQ(takePending(), "");
  // After clearConnections there is no list at all, and the next entry is still null rather than a
  // fault.
  call(STORAGE(clearConnections), {});
  EXPECT_EQ(call(STORAGE(nextConnection), {}), 0) << "no list";
}

TEST_F(PushNativesTest, ListingKeepsTheSuitesEntriesInOrder) {
  gOffers = {{u"sms://:5000", u"Suite"},
             {u"sms://:5001", u"Other"},
             {u"sms://:5002", u""},
             {u"sms://:5003", u"Suite"}};
  // Three of the four offers are kept: "Other" is left out, while the entry with no suite stays.
  // The listing answers the number of entries kept.
  EXPECT_EQ(list(3), 3);
  EXPECT_EQ(gOfferAnswers, (std::vector<int32_t>{1, 1, 1, 1}))
      << "another suite's entry is passed over, not refused";
  EXPECT_EQ(takeAll(), (std::vector<std::string>{"sms://:5000", "sms://:5002", "sms://:5003"}));
  EXPECT_EQ(gCalls, std::vector<std::string>{"list Suite Vendor 3"});

  // A failing listing answers the port's result and frees what it queued.
  gAnswer = kJkPushFailed;
  EXPECT_EQ(list(1), kJkPushFailed);
  EXPECT_EQ(call(STORAGE(nextConnection), {}), 0);
  EXPECT_EQ(takePending(), "");
}

// The fake fills twice within one call. Only the first fill lands, and the second answers 0.
TEST_F(PushNativesTest, ConnectionInformationFillsTheObjectOnce) {
  ASSERT_EQ(vsNativeMethod_newObjectByName(kInfoClass, &rms_test::gSlots[3]), 0) << takePending();
  EXPECT_EQ(call(Java_jp_co_orvex_cldc_io_j2me_PushConnectionInfo_nativeGetInfo,
                 {rms_test::gSlots[3], string(2, "sms://:6000")}),
            0);
  EXPECT_EQ(gSecondFill, 0) << "a second fill in one call";
  const VmRef info = rms_test::gSlots[3];
  EXPECT_EQ(field(info, "midlet"), "tests.Push");
  EXPECT_EQ(field(info, "filter"), "+1555*");
  EXPECT_EQ(field(info, "suite"), "Suite");
  EXPECT_EQ(field(info, "vendor"), "Vendor");
  static const std::u16string midlet = u"m";
  const JkPushInfo late{pair(midlet), pair(midlet), {pair(midlet), pair(midlet)}};
  // Once the call has returned, a fill with a null list is refused with 0.
  EXPECT_EQ(vsPush_fillConnectionInfo(nullptr, &late), 0) << "a fill after the call";

  ASSERT_EQ(vsNativeMethod_newObjectByName(kInfoClass, &rms_test::gSlots[4]), 0) << takePending();
  // A not-registered answer is passed back unchanged, and the object's fields stay null.
  gAnswer = kJkPushNotRegistered;
  EXPECT_EQ(call(Java_jp_co_orvex_cldc_io_j2me_PushConnectionInfo_nativeGetInfo,
                 {rms_test::gSlots[4], string(2, "sms://:6001")}),
            kJkPushNotRegistered);
  EXPECT_EQ(field(rms_test::gSlots[4], "midlet"), "(null)");
  // A null URL raises NullPointerException.
  call(Java_jp_co_orvex_cldc_io_j2me_PushConnectionInfo_nativeGetInfo, {rms_test::gSlots[4], 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
}

TEST_F(PushNativesTest, RegistrationsAndAlarmsHandThePortTheirTexts) {
  gAnswer = kJkPushInUse;
  EXPECT_EQ(call(STORAGE(registerConnection), {string(0, "sms://:6000"), string(1, "tests.Push"),
                                               string(2, "*"), string(3, "Suite"), string(4, "Vendor")}),
            kJkPushInUse);
  gAnswer = 0;
  EXPECT_EQ(call(STORAGE(unregisterConnection), {string(0, "sms://:6000")}), 0);
  // Marker line: the calls with null arguments below must add nothing after it, as the final list
  // of calls shows.
  gCalls.push_back("--");
  call(STORAGE(registerConnection),
       {0, string(1, "tests.Push"), string(2, "*"), string(3, "S"), string(4, "V")});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  call(STORAGE(unregisterConnection), {0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");

  ASSERT_EQ(vsNativeMethod_newObjectByName(kErrorClass, &rms_test::gSlots[5]), 0) << takePending();
  gAnswer = kJkPushFailed;
  // The time as two words in Java order: high, low.
  EXPECT_EQ(call(STORAGE(registerAlarm), {rms_test::gSlots[5], 1, 2, string(1, "tests.Push"),
                                          string(3, "Suite"), string(4, "Vendor")}),
            0x1234);
  // The port's failure lands in the error object's field, while the call itself returns the
  // previous alarm.
  EXPECT_EQ(vsNativeMethod_getFieldByName("error", "I", rms_test::gSlots[5]), kJkPushFailed);
  // A null error object raises NullPointerException before the port is reached; only one alarm
  // line appears in the calls.
  call(STORAGE(registerAlarm), {0, 0, 0, string(1, "tests.Push"), string(3, "Suite"), string(4, "Vendor")});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"register sms://:6000 tests.Push * Suite Vendor",
                                              "unregister sms://:6000", "--",
                                              "alarm tests.Push 4294967298 Suite Vendor"}));
}

}  // namespace
