// The stream and factory natives (see media_stream_natives.h).
#include "media/natives/media_stream_natives.h"

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/natives/media_buffer_natives.h"
#include "port/media.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/memory_service.h"

namespace {

// The class whose presence nInit checks and whose four int fields it looks up by name.
constexpr char kStreamClass[] = "com/vostel/media/core/MediaStream";
// Size in 16-bit units of the first buffer mediaNatives_returnShortText offers the query, so the
// first allocation is 128 bytes.
constexpr int32_t kShortTextCapacity = 64;
// Upper bound on the size a query may answer before the second allocation; a larger answer ends
// the native with the null result already set.
constexpr int32_t kMaxShortTextUnits = 1 << 30;

// Field ids cached by nInit. `found` is written only after all four ids are fetched, so a zero
// `found` means the ids cannot be used, and finalize then does nothing.
struct MediaStreamFields {
  int32_t found;
  int32_t streamId;
  int32_t streamControlId;
  int32_t mediaType;
  int32_t extraDataId;
};
// Five 32-bit words with no padding.
static_assert(sizeof(MediaStreamFields) == 20);

// Starts all zero, so every native that checks `found` behaves as before nInit until nInit has
// succeeded.
VS_VMBSS(MediaStreamFields) gFields = {};

// Pops the stream-type value Java pushed and turns the word back into a record pointer; the
// callers that check it treat null as no type.
const MediaStreamType* lPopStreamType() {
  return vsWord_toPointer<const MediaStreamType>(static_cast<VmWord>(vsNativeMethod_popInt()));
}

// The stream table of the handler's type, or null.
const MediaStreamTable* lPopStreamTable() {
  // The handler word is the player record; the stream table is reached through its multi
  // controller's `streams` entry.
  const auto* handler =
      vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
  // Either a missing handler or a type without a multi controller gives no table; a multi
  // controller whose `streams` is null also yields null through the return below.
  if (handler == nullptr || handler->multiController == nullptr) return nullptr;
  return static_cast<const MediaStreamTable*>(
      static_cast<const MediaMultiController*>(handler->multiController)->streams);
}

// The result: a String of `count` units at `text`; null without a text.
void lReturnOutText(const char16_t* text, int32_t count) {
  // The result is preset to null, so every early return and every failed allocation leaves a null
  // String.
  vsNativeMethod_setReturnInt(0);
  // A negative count is the query's failure answer and gives null, as does a query that left no
  // text.
  if (text == nullptr || count < 0) return;
  const VmRef s = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(text), count);
  // A failed allocation throws, and the result set next is still 0.
  if (s == 0) vsNativeMethod_throwOutOfMemoryError();
  vsNativeMethod_setReturnInt(static_cast<int32_t>(s));
}

// For the factories' scheme queries: pops the entry index, lets the query point `text` at its
// units and answer their count, then returns them as a String.
void lReturnSchemeOrCreator(int32_t (*query)(int32_t, const char16_t**)) {
  const int32_t index = vsNativeMethod_popInt();
  const char16_t* text = nullptr;
  const int32_t count = query(index, &text);
  lReturnOutText(text, count);
}

// Same as above for the creator queries, which take no index, so nothing is popped.
void lReturnCreator(int32_t (*query)(const char16_t**)) {
  const char16_t* text = nullptr;
  const int32_t count = query(&text);
  lReturnOutText(text, count);
}

}  // namespace

// Example: a query that answers 100 for capacity 64 causes the 64-unit buffer to be freed and a
// 100-unit buffer allocated, and the query is asked again; if it then answers 120, only 100 units
// are used. An answer of 40 goes straight to the String with no second query.
void mediaNatives_returnShortText(int32_t (*query)(int32_t id, char16_t* buffer, int32_t capacity),
                                  int32_t id, bool emptyForZero) {
  vsNativeMethod_setReturnInt(0);
  int32_t capacity = kShortTextCapacity;
  // Two bytes per UTF-16 unit.
  auto* buffer = static_cast<char16_t*>(vsMemory_allocPointer(capacity * 2));
  if (buffer == nullptr) return;
  int32_t length = query(id, buffer, capacity);
  // An answer above the capacity means the text did not fit; the second query gets a buffer of
  // exactly the answered size.
  if (length > capacity) {
    vsMemory_freePointer(buffer);
    if (length > kMaxShortTextUnits) return;  // its bytes would not fit 31 bits
    capacity = length;
    buffer = static_cast<char16_t*>(vsMemory_allocPointer(capacity * 2));
    if (buffer == nullptr) return;
    length = query(id, buffer, capacity);
    if (length > capacity) length = capacity;  // a text that keeps growing: what fits
  }
  // Negative answers, and 0 unless `emptyForZero`, keep the null result; the buffer is still freed
  // below.
  if (length > 0 || (length == 0 && emptyForZero)) {
    const VmRef s = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(buffer), length);
    if (s == 0) vsNativeMethod_throwOutOfMemoryError();
    vsNativeMethod_setReturnInt(static_cast<int32_t>(s));
  }
  vsMemory_freePointer(buffer);
}

// --- MediaStream

extern "C" void Java_com_vostel_media_core_MediaStream_nInit() {
  // Without the class the field ids stay unknown and `found` stays 0.
  if (vsNativeMethod_lookupClass(kStreamClass) == 0) return;
  gFields.streamId = vsNativeMethod_getFieldIdByClassName("streamID", "I", kStreamClass);
  gFields.streamControlId = vsNativeMethod_getFieldIdByClassName("streamControlID", "I", kStreamClass);
  gFields.mediaType = vsNativeMethod_getFieldIdByClassName("mediaType", "I", kStreamClass);
  gFields.extraDataId = vsNativeMethod_getFieldIdByClassName("extraDataID", "I", kStreamClass);
  // Set last so a partly filled table is never marked usable.
  gFields.found = 1;
}

// The stream is closed, then released as a buffer; a stream without a type
// keeps everything.
extern "C" void Java_com_vostel_media_core_MediaStream_finalize() {
  // Before nInit there are no field ids to read.
  if (gFields.found == 0) return;
  const VmRef self = vsNativeMethod_getThisObject();
  // The streamControlID field holds the stream-type word, and streamID holds the id that type's
  // close expects.
  const auto* type = vsWord_toPointer<const MediaStreamType>(
      static_cast<VmWord>(vsNativeMethod_getIntField(gFields.streamControlId, self)));
  if (type == nullptr) return;
  // The stream is closed first and its result is ignored; the buffer release follows with the same
  // media type and extra-data fields MediaBuffer uses.
  type->close(vsNativeMethod_getIntField(gFields.streamId, self));
  mediaBuffer_release(vsNativeMethod_getIntField(gFields.mediaType, self),
                      vsNativeMethod_getIntField(gFields.extraDataId, self));
}

// (stream-type value, String locator) -> the stream id; 0 without a type.
// The operation reads the characters while the native runs.
extern "C" void Java_com_vostel_media_core_MediaStream_nOpen() {
  // Arguments are popped last-first: the locator was pushed after the stream-type value.
  const auto locator = static_cast<VmRef>(vsNativeMethod_popInt());
  const MediaStreamType* type = lPopStreamType();
  if (type == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  // The type is checked first, so a null locator with no type gives 0 rather than an exception.
  if (locator == 0) {
    vsNativeMethod_throwException("java/lang/NullPointerException");
    return;
  }
  // The type's open answer is returned unchanged as the stream id.
  vsNativeMethod_setReturnInt(
      type->open(reinterpret_cast<const char16_t*>(vsNativeMethod_getStringChars(locator)),
                 vsNativeMethod_getStringCount(locator)));
}

extern "C" void Java_com_vostel_media_core_MediaStream_nQuery() {
  // (stream-type value, id) -> the type's query answer; the id is popped first because it was
  // pushed last.
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPopStreamType()->query(id));
}

extern "C" void Java_com_vostel_media_core_MediaStream_nGetText3() {
  const int32_t id = vsNativeMethod_popInt();
  const MediaStreamType* type = lPopStreamType();
  if (type == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  // text3 gives null for a zero-length answer.
  mediaNatives_returnShortText(type->text3, id, false);
}

extern "C" void Java_com_vostel_media_core_MediaStream_nGetText4() {
  const int32_t id = vsNativeMethod_popInt();
  const MediaStreamType* type = lPopStreamType();
  if (type == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  // text4 gives "" for a zero-length answer, unlike text3.
  mediaNatives_returnShortText(type->text4, id, true);
}

extern "C" void Java_com_vostel_media_core_MediaStream_nClose() {
  const int32_t id = vsNativeMethod_popInt();
  const MediaStreamType* type = lPopStreamType();
  // -1 stands for no type; otherwise close's own answer is returned.
  vsNativeMethod_setReturnInt(type == nullptr ? -1 : type->close(id));
}

// (handler, a, b) -> stream operation 0; 0 without a table or for a of 0.
extern "C" void Java_com_vostel_media_core_MediaStream_nStreamOp0() {
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const MediaStreamTable* table = lPopStreamTable();
  // An `a` of 0 is answered with 0 without calling the table.
  vsNativeMethod_setReturnInt(table == nullptr || a == 0 ? 0 : table->op0(a, b));
}

extern "C" void Java_com_vostel_media_core_MediaStream_nStreamOp1() {
  const int32_t a = vsNativeMethod_popInt();
  const MediaStreamTable* table = lPopStreamTable();
  // (handler, a) -> stream operation 1, or -1 without a table.
  vsNativeMethod_setReturnInt(table == nullptr ? -1 : table->op1(a));
}

// --- MediaStreamControl

extern "C" void Java_com_vostel_media_core_MediaStreamControl_nIsSupported() {
  // 1 exactly when the handler has a multi controller whose stream table is set.
  vsNativeMethod_setReturnInt(lPopStreamTable() != nullptr ? 1 : 0);
}

// (handler, a, b, c) -> stream operation 2; -1 without a table or for b of 0.
extern "C" void Java_com_vostel_media_core_MediaStreamControl_nSet() {
  const int32_t c = vsNativeMethod_popInt();
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const MediaStreamTable* table = lPopStreamTable();
  // A `b` of 0 is refused with -1 without calling the table, like a missing table.
  vsNativeMethod_setReturnInt(table == nullptr || b == 0 ? -1 : table->op2(a, b, c));
}

// --- MediaStreamType

extern "C" void Java_com_vostel_media_core_MediaStreamType_nGetCount() {
  vsNativeMethod_setReturnInt(JkMediaStreamGetCount());
}

extern "C" void Java_com_vostel_media_core_MediaStreamType_nGet() {
  // Pops an index and returns the port's stream-type word for it, which Java passes back as the
  // stream-type value of the other natives.
  vsNativeMethod_setReturnInt(JkMediaStreamGetController(vsNativeMethod_popInt()));
}

extern "C" void Java_com_vostel_media_core_MediaStreamType_nGetName() {
  const MediaStreamType* type = lPopStreamType();
  if (type == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  const char16_t* text = nullptr;
  // name points `text` at its units and answers the count; a negative count or no text gives null.
  const int32_t count = type->name(&text);
  lReturnOutText(text, count);
}

// --- the factories

extern "C" void Java_com_vostel_media_CustomSourcePlayerFactory_nGetCount() {
  // The port's number of custom sources; the scheme and creator natives below take per-entry
  // queries of the port.
  vsNativeMethod_setReturnInt(JkMediaCustomSourceGetCount());
}
extern "C" void Java_com_vostel_media_CustomSourcePlayerFactory_nGetScheme() {
  lReturnSchemeOrCreator(JkMediaCustomSourceGetScheme);
}
extern "C" void Java_com_vostel_media_CustomSourcePlayerFactory_nGetCreator() {
  lReturnCreator(JkMediaCustomSourceGetCreator);
}
extern "C" void Java_com_vostel_media_DataSinkFactory_nGetCount() {
  // Sinks follow the same shape as the custom sources above, with the port's sink queries.
  vsNativeMethod_setReturnInt(JkMediaCustomSinkGetCount());
}
extern "C" void Java_com_vostel_media_DataSinkFactory_nGetScheme() {
  lReturnSchemeOrCreator(JkMediaCustomSinkGetScheme);
}
extern "C" void Java_com_vostel_media_DataSinkFactory_nGetCreator() {
  lReturnCreator(JkMediaCustomSinkGetCreator);
}
