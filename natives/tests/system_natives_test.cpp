// The system natives over the test port: the log printer, the option
// lookup, the property getters, the Shift_JIS conversions, the int ring and
// the scheduling control.
#include <cstring>
#include <string>
#include <vector>

#include "natives/int_ring_buffer.h"
#include "natives/priority_schedule.h"
#include "natives/sjis_natives.h"
#include "natives/system_information.h"
#include "natives/tests/parameter_call.h"
#include "tools/testport/test_port.h"
#include "tools/testport/test_port_screen.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/lifecycle/system_glue.h"
#include "vm/services/lifecycle/system_info.h"

namespace {

// Drives the system natives through ParameterCallTest's invoke, which passes VM words, while heap
// objects are kept in numbered slots and fetched back with slot. The fixture's helpers build byte,
// char and int arrays in a chosen slot and read them back as standard containers. TearDown clears
// options set on the test port so that one test's option does not reach later tests. The tests
// cover the log printer, the option lookup, the property getters, the Shift_JIS reader and writer,
// an int ring held in an object's fields, and the thread-switch counter and priority flag.
#define PROPERTY(name) Java_com_vostel_util_SystemProperties_##name
#define READER(name) Java_com_vostel_util_i18n_SJIS_1Reader_##name
#define WRITER(name) Java_com_vostel_util_i18n_SJIS_1Writer_##name
#define RING(name) Java_com_vostel_util_IntRingBuffer_##name

class SystemNativesTest : public ParameterCallTest {
 protected:
  // Options set with vsTestPort_setOption are cleared before the base teardown, so a value such as
  // tuning.word or default.timezone set here does not carry over.
  void TearDown() override {
    vsTestPort_clearOptions();
    ParameterCallTest::TearDown();
  }
  // Natives return strings as a VmWord; the cast to VmRef lets text read the result as a narrow
  // string.
  static std::string result(VmWord string) { return text(static_cast<VmRef>(string)); }

  // The new array is stored in slot i and then read back from that slot, so the caller gets the
  // reference the slot holds.
  static VmRef byteArray(uint32_t i, const std::vector<uint8_t>& data) {
    keep(i, vsNativeMethod_newByteArray(data.data(), static_cast<int32_t>(data.size())));
    return slot(i);
  }
  static VmRef charArray(uint32_t i, const std::u16string& data) {
    keep(i, vsJavaHeap_newCharArray(static_cast<int32_t>(data.size())));
    // Each char16_t is copied as one UTF-16 unit, so a surrogate pair stays two elements; the
    // element pointer is taken from slot(i) on every step.
    for (size_t k = 0; k < data.size(); ++k) vsRef_as<CharArray>(slot(i))->elements[k] = data[k];
    return slot(i);
  }
  static VmRef intArray(uint32_t i, int32_t n) {
    keep(i, vsJavaHeap_newIntArray(n));
    return slot(i);
  }
  static std::vector<uint8_t> bytesOf(VmRef array) {
    const ByteArray* a = vsRef_as<ByteArray>(array);
    return std::vector<uint8_t>(a->elements, a->elements + a->length);
  }
  static std::u16string charsOf(VmRef array) {
    const CharArray* a = vsRef_as<CharArray>(array);
    return std::u16string(a->elements, a->elements + a->length);
  }
  // The conversion natives report their count through element 0 of a one-int array, and this reads
  // that element.
  static int32_t first(VmRef ints) { return vsRef_as<IntArray>(ints)->elements[0]; }
};

// Each piece is at most 255 chars and ends at a char whose low byte is 0:
// with such chars at 0 and 256 of 600, the first piece prints nothing, the
// second its first char only, the third all of its 90.
TEST_F(SystemNativesTest, LogPrintsPiecesOfLowBytes) {
  std::u16string text(600, u'a');
  // Every char gets high byte 0x41 and a low byte cycling from a to z, so only the low byte is
  // printable; the two chars set next are the only ones whose low byte is 0.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(0x4100 + 'a' + i % 26);
  text[0] = u'\u0100';
  text[256] = u'\u3000';
  // 255 % 26 is 21, so the second piece's single char is 'v'; the third piece runs from 510 to
  // 599, which the loop appends.
  std::string expected(1, static_cast<char>('a' + 255 % 26));
  for (size_t i = 510; i < 600; ++i) expected.push_back(static_cast<char>('a' + i % 26));
  vsTestPort_startCapture();
  invoke(Java_com_vostel_util_SystemLog_print, {0, units(0, text)});
  // println adds the newline after "end", and the captured trace shows the pieces joined with no
  // separator.
  invoke(Java_com_vostel_util_SystemLog_println, {0, units(0, u"end")});
  EXPECT_EQ(vsTestPort_stopCapture().trace, expected + "end\n");
}

TEST_F(SystemNativesTest, OptionsFromThePortThenTheDefaults) {
  // The port holds the option as UTF-8 bytes, and the lookup answers it as UTF-16, so é and U+3042
  // come back as single units.
  vsTestPort_setOption("tuning.word", "caf\xc3\xa9 \xe3\x81\x82");
  const struct {
    std::u16string key;
    std::u16string value;
  } cases[] = {
      {u"tuning.word", u"caf\u00e9 \u3042"},
      {u"default.timezone", u"Asia/Tokyo"},  // a built-in default
      {u"no.such.option", u"(null)"},
      {u"Default.timezone", u"(null)"},  // letter case counts
  };
  // A missing key, or one differing only in letter case, answers null, which wide shows as the
  // string (null) in these cases.
  for (const auto& c : cases) {
    EXPECT_EQ(
        wide(static_cast<VmRef>(invoke(Java_com_vostel_micro_SystemOption_nGetOption, {0, units(0, c.key)}))),
        c.value)
        << std::string(c.key.begin(), c.key.end());
  }
  // A null key (word 0) answers 0, and the takePending check after it shows that none of these
  // lookups left an exception pending.
  EXPECT_EQ(invoke(Java_com_vostel_micro_SystemOption_nGetOption, {0, 0}), 0) << "null key";
  EXPECT_EQ(takePending(), "");
}

// The getters answer the video property record and the system-information
// record of the run.
TEST_F(SystemNativesTest, PropertiesEqualTheRecords) {
  // The test screen is reset to 240 by 294 with no failure before nInitialize, so the width and
  // height getters answer these sizes.
  vsTestScreen_reset(240, 294, TestScreenFailure::None);
  invoke(PROPERTY(nInitialize), {0});
  EXPECT_EQ(invoke(PROPERTY(nGetScreenWidth), {0}), 240);
  EXPECT_EQ(invoke(PROPERTY(nGetScreenHeight), {0}), 294);
  // The remaining video values are the record's answers for this screen: 32768 colours, mode 0,
  // colour on, and no pointer, motion or repeat events.
  EXPECT_EQ(invoke(PROPERTY(nGetNumColors), {0}), 32768);
  EXPECT_EQ(invoke(PROPERTY(nGetScreenMode), {0}), 0);
  EXPECT_EQ(invoke(PROPERTY(nIsColor), {0}), 1);
  EXPECT_EQ(invoke(PROPERTY(nHasPointerEvents), {0}), 0);
  EXPECT_EQ(invoke(PROPERTY(nHasPointerMotionEvents), {0}), 0);
  EXPECT_EQ(invoke(PROPERTY(nHasRepeatEvents), {0}), 0);

  // The info getters are compared with the run's live record rather than constants, so the test
  // holds for whatever values that record carries.
  const VsSystemInfo* info = vsSystemInfo_get();
  EXPECT_EQ(invoke(PROPERTY(nGetInfoNumber0), {0}), info->number0);
  EXPECT_EQ(invoke(PROPERTY(nGetInfoNumber1), {0}), info->number1);
  EXPECT_EQ(result(invoke(PROPERTY(nGetInfoText0), {0})), info->text0.get());
  EXPECT_EQ(result(invoke(PROPERTY(nGetInfoText1), {0})), info->text1.get());
  // The loop below indexes this array up to kVsSystemInfoWideTexts, so it must list one getter per
  // wide text.
  void (*const wideGetters[])() = {PROPERTY(nGetWideText0), PROPERTY(nGetWideText1), PROPERTY(nGetWideText2)};
  for (int32_t i = 0; i < kVsSystemInfoWideTexts; ++i) {
    const VsSystemInfoWideText& w = info->wideTexts[i];
    // Wide texts carry an explicit length and are compared unit by unit, not as zero-ended
    // strings.
    EXPECT_EQ(wide(static_cast<VmRef>(invoke(wideGetters[i], {0}))),
              std::u16string(reinterpret_cast<const char16_t*>(w.units.get()), static_cast<size_t>(w.length)))
        << "wide text " << i;
  }
  // The loop runs from -1 to kVsSystemInfoIndexedTexts inclusive, so both out-of-range ends are
  // probed, and each of them answers the empty string.
  for (int32_t i = -1; i <= kVsSystemInfoIndexedTexts; ++i) {
    const bool inRange = i >= 0 && i < kVsSystemInfoIndexedTexts;
    EXPECT_EQ(result(invoke(PROPERTY(nGetInfoText), {0, word(i)})),
              inRange ? info->indexedTexts[i].get() : "")
        << "index " << i;
  }
}

// Refused ranges convert nothing and answer 0: counts and pending stay.
TEST_F(SystemNativesTest, ConversionsRefuseBadRanges) {
  const VmRef src = byteArray(0, {0x41, 0x42, 0x43});
  const VmRef dst = charArray(1, u"xxxx");
  const VmRef counts = intArray(2, 1);
  const VmRef pending = byteArray(3, {0});
  // A zero-length int array has no element 0 to take the count, so the reader refuses it like a
  // bad range.
  const VmRef noCounts = intArray(4, 0);
  // The count is seeded with 77 so that any refused call that wrote to it would show.
  vsRef_as<IntArray>(counts)->elements[0] = 77;
  // Parameters follow the reader's order: a leading 0, source, start, end, destination, dstStart,
  // dstEnd, counts and pending. With a 3-byte source and a 4-char destination, end 4 and dstEnd 5
  // are each one past the array.
  const struct {
    const char* what;
    std::vector<VmWord> parameters;
  } cases[] = {
      {"start == end", {0, src, 1, 1, dst, 0, 4, counts, pending}},
      {"start < 0", {0, src, word(-1), 2, dst, 0, 4, counts, pending}},
      {"end past the array", {0, src, 0, 4, dst, 0, 4, counts, pending}},
      {"dstStart == dstEnd", {0, src, 0, 3, dst, 2, 2, counts, pending}},
      {"dstEnd past the array", {0, src, 0, 3, dst, 0, 5, counts, pending}},
      {"dstStart < 0", {0, src, 0, 3, dst, word(-1), 4, counts, pending}},
      {"null source", {0, 0, 0, 3, dst, 0, 4, counts, pending}},
      {"null destination", {0, src, 0, 3, 0, 0, 4, counts, pending}},
      {"empty counts", {0, src, 0, 3, dst, 0, 4, noCounts, pending}},
      {"null pending", {0, src, 0, 3, dst, 0, 4, counts, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invoke(READER(convert), c.parameters), 0) << c.what;
    EXPECT_EQ(charsOf(dst), u"xxxx") << c.what;
    EXPECT_EQ(first(counts), 77) << c.what;
  }
  // The writer takes the same layout without pending; its refusals leave the byte destination at
  // 9, 9 and the count at 77.
  const VmRef chars = charArray(5, u"ab");
  const VmRef out = byteArray(6, {9, 9});
  EXPECT_EQ(invoke(WRITER(nConvert), {0, chars, 1, 1, out, 0, 2, counts}), 0) << "start == end";
  EXPECT_EQ(invoke(WRITER(nConvert), {0, chars, 0, 3, out, 0, 2, counts}), 0) << "end past the array";
  EXPECT_EQ(invoke(WRITER(nConvert), {0, chars, 0, 2, out, 0, 3, counts}), 0) << "dstEnd past the array";
  EXPECT_EQ(bytesOf(out), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(first(counts), 77);
  EXPECT_EQ(takePending(), "");
}

// A lead byte that ends the range waits in pending for its trail; the
// next call completes the char. Unmappable input reads as U+FFFD.
TEST_F(SystemNativesTest, ReaderCarriesALeadByte) {
  // 0x41 converts to 'A', while 0x82 is a lead byte that ends the range.
  const VmRef src = byteArray(0, {0x41, 0x82});
  const VmRef dst = charArray(1, u"....");
  const VmRef counts = intArray(2, 1);
  const VmRef pending = byteArray(3, {0});
  // The answer is the number of source bytes taken (both of them), while the count shows that only
  // one char was written.
  EXPECT_EQ(invoke(READER(convert), {0, src, 0, 2, dst, 0, 4, counts, pending}), 2);
  EXPECT_EQ(first(counts), 1);
  EXPECT_EQ(bytesOf(pending), (std::vector<uint8_t>{0x82}));
  // 0xA0 completes the waiting 0x82 into U+3042, 0x80 has no mapping and becomes U+FFFD, and 0x42
  // is 'B': three chars from three bytes.
  const VmRef next = byteArray(4, {0xA0, 0x80, 0x42});
  EXPECT_EQ(invoke(READER(convert), {0, next, 0, 3, slot(1), 1, 4, slot(2), slot(3)}), 3);
  EXPECT_EQ(first(slot(2)), 3) << "chars written from dstStart";
  EXPECT_EQ(charsOf(slot(1)), u"A\u3042\uFFFDB");
  // Once the lead byte is used, pending goes back to 0.
  EXPECT_EQ(bytesOf(slot(3)), (std::vector<uint8_t>{0}));
  // A full destination: -1.
  const VmRef small = charArray(5, u".");
  EXPECT_EQ(invoke(READER(convert), {0, byteArray(6, {0x41, 0x42}), 0, 2, small, 0, 1, slot(2), slot(3)}),
            -1);
}

TEST_F(SystemNativesTest, WriterEncodesAndReplaces) {
  // 'a' takes one byte, U+3042 takes two (0x82 0xA0), U+FFFF has no mapping and becomes '?', and
  // U+FF71 is the single byte 0xB1.
  const VmRef src = charArray(0, u"a\u3042\uFFFF\uFF71");
  const VmRef dst = byteArray(1, std::vector<uint8_t>(8, 0));
  const VmRef counts = intArray(2, 1);
  // Writing from byte 1, the answer 4 is the chars consumed and the count 5 is the bytes written:
  // 1 + 2 + 1 + 1. Bytes 0, 6 and 7 stay 0.
  EXPECT_EQ(invoke(WRITER(nConvert), {0, src, 0, 4, dst, 1, 8, counts}), 4);
  EXPECT_EQ(first(slot(2)), 5);
  EXPECT_EQ(bytesOf(slot(1)), (std::vector<uint8_t>{0, 0x61, 0x82, 0xA0, '?', 0xB1, 0, 0}));
}

TEST_F(SystemNativesTest, SizesOfRanges) {
  const VmRef chars = charArray(0, u"a\u3042");
  // sizeOf takes a start and a count, not an end: (1, 1) measures U+3042 alone as 2 bytes, and (1,
  // 2) would reach index 2 of a 2-char array, so it answers 0.
  EXPECT_EQ(invoke(WRITER(sizeOf), {0, chars, 0, 2}), 3);
  EXPECT_EQ(invoke(WRITER(sizeOf), {0, chars, 1, 1}), 2);
  EXPECT_EQ(invoke(WRITER(sizeOf), {0, chars, 0, 0}), 0);
  EXPECT_EQ(invoke(WRITER(sizeOf), {0, chars, 1, 2}), 0) << "past the array";
  EXPECT_EQ(invoke(WRITER(sizeOf), {0, chars, word(-1), 2}), 0);
  const VmRef bytes = byteArray(1, {0x61, 0x82, 0xA0, 0xB1});
  // 0x61, the pair 0x82 0xA0, and 0xB1 give 3 chars; (2, 3) would need index 4 of a 4-byte array.
  EXPECT_EQ(invoke(READER(sizeOf), {0, bytes, 0, 4}), 3);
  EXPECT_EQ(invoke(READER(sizeOf), {0, bytes, 0, 2}), 1) << "a cut-off lead gives no char";
  EXPECT_EQ(invoke(READER(sizeOf), {0, bytes, 2, 3}), 0) << "past the array";
  EXPECT_EQ(invoke(READER(sizeOf), {0, 0, 0, 1}), 0) << "null array";
}

// Places an IntRingBuffer object in slot 1 and its int buffer in slot 2, and reads the indexes,
// the count and the buffer back as one vector, so a refused call can be compared whole.
class IntRingTest : public SystemNativesTest {
 protected:
  // A ring of `length` ints wrapping at `fill`, in slot 1 (its buffer in 2).
  static VmRef ring(int32_t length, int32_t fill) {
    const VmRef r = instance(1, "com/vostel/util/IntRingBuffer");
    const VmRef buffer = intArray(2, length);
    // Every element is set to -7 so that a refused write touching any element changes state().
    for (int32_t i = 0; i < length; ++i) vsRef_as<IntArray>(buffer)->elements[i] = -7;
    vsNativeMethod_setObjectFieldByName("buffer", "[I", slot(1), slot(2));
    // currentFill is the index at which the ring wraps and may differ from the buffer length;
    // readIndex, writeIndex and dataCount keep the new object's values.
    vsNativeMethod_setFieldByName("currentFill", "I", slot(1), fill);
    return r;
  }
  // The layout is readIndex, writeIndex and dataCount, followed by every buffer element.
  static std::vector<int32_t> state() {
    const VmRef r = slot(1);
    std::vector<int32_t> s = {vsNativeMethod_getFieldByName("readIndex", "I", r),
                              vsNativeMethod_getFieldByName("writeIndex", "I", r),
                              vsNativeMethod_getFieldByName("dataCount", "I", r)};
    const IntArray* b = vsRef_as<IntArray>(slot(2));
    s.insert(s.end(), b->elements, b->elements + b->length);
    return s;
  }
  // Each nWrite stores five consecutive values, base to base + 4, so two writes fill a ring of 10.
  static int32_t write(int32_t base) {
    return invoke(RING(nWrite),
                  {0, slot(1), word(base), word(base + 1), word(base + 2), word(base + 3), word(base + 4)});
  }
  static int32_t read() { return invoke(RING(read), {slot(1)}); }
};

TEST_F(IntRingTest, WritesAndReadsInOrder) {
  ring(10, 10);
  write(100);
  write(200);
  EXPECT_EQ(takePending(), "");
  // Reads come back in write order: 100 to 104 for i from 0 to 4, then 200 to 204, which 195 + i
  // gives for i from 5 to 9.
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(read(), (i < 5 ? 100 : 195) + i) << "read " << i;
  EXPECT_EQ(takePending(), "");
  // With dataCount back at 0, the eleventh read leaves an IOException pending.
  read();
  EXPECT_EQ(takePending(), "java/io/IOException") << "eleventh read";
  // The ring wraps: after the reads both indexes are back at 0.
  write(300);
  EXPECT_EQ(read(), 300);
  // After one read of the wrapped ring, the read index has moved from 0 to 1.
  EXPECT_EQ(state()[0], 1);
}

// A write that does not fit throws and changes nothing; so does a read
// outside the buffer.
TEST_F(IntRingTest, RefusedWritesAndReadsChangeNothing) {
  // In these cases, dataCount 6 of 10 leaves only 4 free; fill 12 over a 10-int buffer with
  // writeIndex 8 would reach indexes 10 and 11; writeIndex -1 is below the buffer.
  const struct {
    const char* what;
    int32_t length, fill, writeIndex, dataCount;
  } cases[] = {
      {"currentFill 0", 10, 0, 0, 0},
      {"write index below 0", 10, 10, -1, 0},
      {"fewer than five free", 10, 10, 5, 6},
      {"full ring", 10, 10, 0, 10},
      {"positions past the buffer", 10, 12, 8, 0},
  };
  for (const auto& c : cases) {
    ring(c.length, c.fill);
    vsNativeMethod_setFieldByName("writeIndex", "I", slot(1), c.writeIndex);
    vsNativeMethod_setFieldByName("dataCount", "I", slot(1), c.dataCount);
    const std::vector<int32_t> before = state();
    write(1);
    EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException") << c.what;
    EXPECT_EQ(state(), before) << c.what;
  }
  ring(10, 10);
  // readIndex 10 equals the buffer length, so the read is refused even though dataCount says 3
  // values wait.
  vsNativeMethod_setFieldByName("readIndex", "I", slot(1), 10);
  vsNativeMethod_setFieldByName("dataCount", "I", slot(1), 3);
  const std::vector<int32_t> before = state();
  read();
  EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException") << "read index past the buffer";
  EXPECT_EQ(state(), before);
}

TEST_F(SystemNativesTest, SwitchCounterAndPriorityFlag) {
  // Each disable raises switchDisable by one, so two calls give 2.
  Java_com_vostel_micro_thread_PrioritySchedule_disableSwitchThread();
  Java_com_vostel_micro_thread_PrioritySchedule_disableSwitchThread();
  EXPECT_EQ(vsVmState().switchDisable, 2);
  // Three enables after two disables stop the counter at 0 instead of going to -1.
  for (int i = 0; i < 3; ++i) Java_com_vostel_micro_thread_PrioritySchedule_enableSwitchThread();
  EXPECT_EQ(vsVmState().switchDisable, 0) << "never below 0";
  // The second word sets the priority flag, and a later call with 0 clears it.
  invoke(Java_com_vostel_micro_thread_PrioritySchedule_nSetPrioritySchedule, {0, 1});
  EXPECT_EQ(vsSys_isPrioritySchedule(), 1);
  invoke(Java_com_vostel_micro_thread_PrioritySchedule_nSetPrioritySchedule, {0, 0});
  EXPECT_EQ(vsSys_isPrioritySchedule(), 0);
}

}  // namespace
