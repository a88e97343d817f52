// The player natives and the media registries (see media_player_natives.h).
#include "media/natives/media_player_natives.h"

#include <cstdint>
#include <cstring>

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "port/media.h"
#include "vm/core/memory/string_factory.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/memory_service.h"

namespace {

// Class names passed to vsNativeMethod_throwException use the slash-separated binary form, not the
// dotted Java form.
constexpr char kNullPointerClass[] = "java/lang/NullPointerException";
constexpr char kOutOfBoundsClass[] = "java/lang/ArrayIndexOutOfBoundsException";

// The protocols players read data from; a null entry ends the table.
constexpr const char* kProtocols[] = {"http", nullptr};
// nativeGetProtocolCount answers this count and nativeGetProtocol bounds its index by it, so it
// must equal the number of non-null entries in kProtocols and change with that table.
constexpr int32_t kProtocolCount = 1;

// The first capacity of a text query, and the longest text asked for, in
// UTF-16 units.
constexpr int32_t kFirstTextCapacity = 128;
// mediaNatives_returnTextWith starts each query at kFirstTextCapacity units and grows to the
// length the query reports; a report above kMaxTextUnits makes it give up and answer null.
constexpr int32_t kMaxTextUnits = 1 << 30;

// The class whose two int fields MediaControl_nInit looks up.
constexpr char kControlClass[] = "com/vostel/media/core/MediaControl";

// The field ids the class initialisers look up, once per run.
struct MediaNativeFields {
  // Set to 1 by MediaControl_nInit only after both of its field ids are stored; finalize reads no
  // field while it is still 0.
  int32_t controlFound;
  int32_t mediaType;     // MediaControl.mediaType
  int32_t playerId;      // MediaControl.playerID
  int32_t controllerId;  // MediaType.controllerID, for MediaManager
};
// Each of the four members is an int32_t, so the struct takes 16 bytes.
static_assert(sizeof(MediaNativeFields) == 16);

// Zero until the class initialisers run, so every field id reads 0 before then.
VS_VMBSS(MediaNativeFields) gFields = {};

// Heads of two singly linked lists; the add functions push each new entry at the front, so walks
// meet the most recently added entry first.
struct MediaRegistries {
  VmPtr<MediaControllerTypeEntry> controllerTypes;  // 0: the list is empty
  VmPtr<MediaHandlerEntry> handlers;
  // Counts the handlers added; mediaHandlers_add answers its value before the increment, so the
  // first handler gets 0, the second 1.
  int32_t handlerCount;
};
// Three members in 12 bytes means each VmPtr is one 4-byte word here.
static_assert(sizeof(MediaRegistries) == 12);

VS_VMBSS(MediaRegistries) gRegistries = {};

// Java keeps a handler record as an int value; this turns it back into the record's address with
// vsWord_toPointer, and nativeGetHandler makes such values with vsWord_fromPointer.
const MediaPlayerFuncs* lHandler(int32_t value) {
  return vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(value));
}

// Natives pop their arguments from the last to the first, so callers pop every argument that
// follows the handler before calling this.
const MediaPlayerFuncs* lPopHandler() { return lHandler(vsNativeMethod_popInt()); }

// The caller must already have checked that handler is not null; the result may be null when the
// type has no multi controller.
const MediaMultiController* lMulti(const MediaPlayerFuncs* handler) {
  return static_cast<const MediaMultiController*>(handler->multiController);
}

// The result: a String of the units, or null with OutOfMemoryError pending.
void lReturnUnits(const char16_t* units, int32_t count) {
  VmHandle h;
  vsHandle_pushEmpty(&h);
  vsNativeMethod_newStringInHandle(reinterpret_cast<const uint16_t*>(units), count, &h.object);
  if (h.object == 0) vsNativeMethod_throwOutOfMemoryError();
  vsNativeMethod_setReturnInt(static_cast<int32_t>(h.object));
  vsHandle_close(&h);
}

// Same contract as lReturnUnits, but for UTF-8 bytes; no handle is used because nothing allocates
// between making the string and setting the return.
void lReturnUtf8(const char* text, int32_t length) {
  const VmRef s = vsJavaHeap_newStringFromUtf8(reinterpret_cast<const uint8_t*>(text), length);
  if (s == 0) vsNativeMethod_throwOutOfMemoryError();
  vsNativeMethod_setReturnInt(static_cast<int32_t>(s));
}

// Forwards (handler, id) to a slot taking the player id alone.
void lForward(int32_t (*MediaPlayerFuncs::*slot)(int32_t)) {
  const int32_t id = vsNativeMethod_popInt();
  const MediaPlayerFuncs* handler = lPopHandler();
  vsNativeMethod_setReturnInt((handler->*slot)(id));
}

}  // namespace

// The query fills at most capacity units and reports the full length, or a negative value on
// failure. Example: for a 300-unit text the first call at capacity 128 reports 300, the buffer is
// freed, and a second call at capacity 300 fits, so the String is returned. The return is set to 0
// first, so every false path answers null: a failed allocation, a negative report, or a length
// over kMaxTextUnits.
bool mediaNatives_returnTextWith(int32_t (*query)(void* context, char16_t* buffer, int32_t capacity),
                                 void* context) {
  vsNativeMethod_setReturnInt(0);
  int32_t capacity = kFirstTextCapacity;
  for (;;) {
    // Each char16_t unit takes two bytes, hence capacity * 2.
    auto* buffer = static_cast<char16_t*>(vsMemory_allocPointer(capacity * 2));
    if (buffer == nullptr) return false;
    const int32_t length = query(context, buffer, capacity);
    if (length < 0) {
      vsMemory_freePointer(buffer);
      return false;
    }
    if (length <= capacity) {
      lReturnUnits(buffer, length);
      vsMemory_freePointer(buffer);
      return true;
    }
    vsMemory_freePointer(buffer);
    if (length > kMaxTextUnits) return false;  // its bytes would not fit 31 bits
    capacity = length;
  }
}

// Turns two String arrays into key/value pairs. Null keys means no parameters. Null values with
// non-null keys throws NullPointerException. values shorter than keys throws
// ArrayIndexOutOfBoundsException. A null element among the first n of either array throws
// NullPointerException. Every check runs before the allocation, so a throw leaves *pairs null and
// *count 0. Values past index n are ignored. The pairs point into the Strings' own characters.
MediaParams mediaNatives_buildParams(VmRef keys, VmRef values, MediaParamPair** pairs, int32_t* count) {
  *pairs = nullptr;
  *count = 0;
  if (keys == 0) return MediaParams::kReady;
  const int32_t n = vsNativeMethod_getObjectArrayLength(keys);
  if (values == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    return MediaParams::kThrown;
  }
  if (vsNativeMethod_getObjectArrayLength(values) < n) {
    vsNativeMethod_throwException(kOutOfBoundsClass);
    return MediaParams::kThrown;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (vsNativeMethod_getObjectArrayElement(keys, i) == 0 ||
        vsNativeMethod_getObjectArrayElement(values, i) == 0) {
      vsNativeMethod_throwException(kNullPointerClass);
      return MediaParams::kThrown;
    }
  }
  // With no keys there is nothing to allocate: pairs stay null and count stays 0.
  if (n == 0) return MediaParams::kReady;
  auto* block =
      static_cast<MediaParamPair*>(vsMemory_allocPointer(n * static_cast<int32_t>(sizeof(MediaParamPair))));
  // No exception is thrown here; the caller chooses how to answer kNoMemory.
  if (block == nullptr) return MediaParams::kNoMemory;
  // Nothing is allocated from here until the operation has read the pairs.
  for (int32_t i = 0; i < n; ++i) {
    const VmRef key = vsNativeMethod_getObjectArrayElement(keys, i);
    const VmRef value = vsNativeMethod_getObjectArrayElement(values, i);
    block[i].key = reinterpret_cast<const char16_t*>(vsNativeMethod_getStringChars(key));
    block[i].keyLength = vsNativeMethod_getStringCount(key);
    block[i].value = reinterpret_cast<const char16_t*>(vsNativeMethod_getStringChars(value));
    block[i].valueLength = vsNativeMethod_getStringCount(value);
  }
  *pairs = block;
  *count = n;
  return MediaParams::kReady;
}

// Builds the Java long from 32-bit halves, passing the low word first. A negative result gives -1,
// with all 64 bits set. Example: high 0 and low 5000 give 5000.
void mediaNatives_returnTime(int32_t result, int32_t high, int32_t low) {
  if (result < 0) {
    vsNativeMethod_setReturnLong(0xFFFFFFFFu, 0xFFFFFFFFu);
  } else {
    vsNativeMethod_setReturnLong(static_cast<uint32_t>(low), static_cast<uint32_t>(high));
  }
}

// --- registries

MediaControllerTypeEntry* mediaCtlTypes_add(MediaControllerTypeEntry* entry) {
  // Only the pointer is kept, so the entry must stay alive as long as the registry is used.
  entry->next = gRegistries.controllerTypes;
  gRegistries.controllerTypes = entry;
  return entry;
}

// Linear search that answers the first matching pair's value. It answers 0 for a null table, a
// non-positive count, a null pairs pointer or no match, so a pair whose value is 0 reads as
// absent.
uint32_t mediaCtlTypes_findValue(const MediaCustomControllerTable* table, uint32_t controllerType) {
  if (table == nullptr || table->count <= 0 || table->pairs.get() == nullptr) return 0;
  for (int32_t i = 0; i < table->count; ++i) {
    const MediaCustomControllerPair& pair = table->pairs.get()[i];
    if (pair.controllerType == controllerType) return pair.value;
  }
  return 0;
}

// A name is given only when the type has a non-zero value in the player's table and also appears
// in the global registry; the newest registry match wins. Otherwise *name and *length keep what
// the caller put there, so the caller presets name to null.
void mediaCtlTypes_getName(const MediaCustomControllerTable* table, uint32_t controllerType,
                           const char** name, int32_t* length) {
  if (mediaCtlTypes_findValue(table, controllerType) == 0) return;
  for (const MediaControllerTypeEntry* e = gRegistries.controllerTypes.get(); e != nullptr;
       e = e->next.get()) {
    if (e->controllerType != controllerType) continue;
    *name = e->name.get();
    *length = e->nameLength;
    return;
  }
}

// Answers the new handler's index, which is its position counted from the oldest entry.
int32_t mediaHandlers_add(MediaHandlerEntry* entry) {
  entry->next = gRegistries.handlers;
  gRegistries.handlers = entry;
  return gRegistries.handlerCount++;
}

int32_t mediaHandlers_count() { return gRegistries.handlerCount; }

// Fills names with handler names in list order, newest first, stopping at the end of the list, the
// count or the array. The array is held in a handle because creating a string may allocate, and
// the name handle keeps each fresh string reachable until it is stored. On out-of-memory it stops
// with the error pending, and elements already stored stay in place.
void mediaHandlers_fillNames(VmRef names) {
  VmHandle array;
  vsHandle_push(&array, names);
  VmHandle name;
  vsHandle_pushEmpty(&name);
  const MediaHandlerEntry* e = gRegistries.handlers.get();
  for (int32_t i = 0; i < gRegistries.handlerCount && e != nullptr; ++i, e = e->next.get()) {
    if (i >= vsNativeMethod_getObjectArrayLength(array.object)) break;
    name.object =
        vsJavaHeap_newStringFromUtf8(reinterpret_cast<const uint8_t*>(e->name.get()), e->nameLength);
    if (name.object == 0) {
      vsNativeMethod_throwOutOfMemoryError();
      break;
    }
    vsNativeMethod_setObjectArrayElement(array.object, i, name.object);
  }
  vsHandle_close(&array);
}

// --- MediaControl

extern "C" void Java_com_vostel_media_core_MediaControl_nInit() {
  // Field ids are looked up by field name and the type descriptor "I", meaning int.
  gFields.mediaType = vsNativeMethod_getFieldIdByClassName("mediaType", "I", kControlClass);
  gFields.playerId = vsNativeMethod_getFieldIdByClassName("playerID", "I", kControlClass);
  // Set last, so finalize never sees the flag with a field id still missing.
  gFields.controlFound = 1;
}

// A player that Java forgot is released; its id is cleared, so the release
// happens once.
extern "C" void Java_com_vostel_media_core_MediaControl_finalize() {
  if (gFields.controlFound == 0) return;
  const VmRef self = vsNativeMethod_getThisObject();
  const int32_t id = vsNativeMethod_getIntField(gFields.playerId, self);
  // An id of 0 marks a player that was never made or was already released here.
  if (id == 0) return;
  (void)mediaBase_removePlayer(vsNativeMethod_getIntField(gFields.mediaType, self), id);
  vsNativeMethod_setIntField(gFields.playerId, self, 0);
}

// (int mediaType, int handler) -> the new player's id, listed as open; 0
// when the type makes none or the list cannot take it.
extern "C" void Java_com_vostel_media_core_MediaControl_nCreate() {
  // Arguments are (mediaType, handler); the handler comes last, so it is popped first.
  const MediaPlayerFuncs* handler = lPopHandler();
  const int32_t mediaType = vsNativeMethod_popInt();
  const int32_t id = handler->create();
  // create answers 0 when the type makes no player, and nothing is listed. If listing a real
  // player fails, it is destroyed at once, so no unlisted player is left alive.
  if (id != 0 && mediaBase_addPlayer(mediaType, id, handler) != 0) {
    handler->destroy(id);
    vsNativeMethod_setReturnInt(0);
    return;
  }
  vsNativeMethod_setReturnInt(id);
}

// (int mediaType, int id) -> 0, or -1 for a player not open.
extern "C" void Java_com_vostel_media_core_MediaControl_nRelease() {
  // Arguments are (mediaType, id); this answers whatever mediaBase_removePlayer reports.
  const int32_t id = vsNativeMethod_popInt();
  const int32_t mediaType = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(mediaBase_removePlayer(mediaType, id));
}

// The player gets a copy of the array (see media_base.h), which replaces the
// one it had once the set succeeds; a null array detaches the data.
extern "C" void Java_com_vostel_media_core_MediaControl_nativeSet() {
  // Arguments are (handler, id, data, extra), popped in reverse order.
  const int32_t extra = vsNativeMethod_popInt();
  const auto data = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t id = vsNativeMethod_popInt();
  const MediaPlayerFuncs* handler = lPopHandler();
  // The player is looked up under the handler's own media type; no mediaType argument is passed.
  MediaOpenPlayer* node = mediaBase_findPlayer(static_cast<int32_t>(handler->mediaType), id);
  if (node == nullptr) {
    vsNativeMethod_setReturnInt(-1);  // no owner for a copy
    return;
  }
  uint8_t* copy = nullptr;
  int32_t length = 0;
  if (data != 0) {
    length = vsNativeMethod_getByteArrayLength(data);
    // At least one byte is allocated, so an empty array still yields a non-null copy, unlike the
    // null pointer that detaches.
    copy = static_cast<uint8_t*>(vsMemory_allocPointer(length > 0 ? length : 1));
    if (copy == nullptr) {
      vsNativeMethod_setReturnInt(-1);
      return;
    }
    if (length > 0) std::memcpy(copy, vsNativeMethod_getByteArrayData(data), static_cast<size_t>(length));
  }
  const int32_t result = handler->set(id, copy, length, extra);
  // If set fails, the new copy is freed and the node keeps its old data. If it succeeds, the old
  // data is freed and the node owns the copy. Example: a result of -2 frees the copy and answers
  // -2.
  uint8_t* unused = result < 0 ? copy : node->data.get();
  if (result >= 0) node->data = copy;
  if (unused != nullptr) vsMemory_freePointer(unused);
  vsNativeMethod_setReturnInt(result);
}

// Arguments are (handler, controllerType); this answers the controller's name String, or null.
// Only types at or above kMediaCustomControllerBase are looked up.
extern "C" void Java_com_vostel_media_core_MediaControl_nGetControllerName() {
  const auto controllerType = static_cast<uint32_t>(vsNativeMethod_popInt());
  const MediaPlayerFuncs* handler = lPopHandler();
  vsNativeMethod_setReturnInt(0);
  if (controllerType < kMediaCustomControllerBase || handler == nullptr) return;
  const MediaMultiController* multi = lMulti(handler);
  if (multi == nullptr || multi->custom == nullptr) return;
  const char* name = nullptr;
  int32_t length = 0;
  mediaCtlTypes_getName(static_cast<const MediaCustomControllerTable*>(multi->custom), controllerType, &name,
                        &length);
  if (name != nullptr) lReturnUtf8(name, length);
}

// Each of these natives forwards (handler, id) to one slot and answers that slot's int result.
extern "C" void Java_com_vostel_media_core_MediaControl_nativeLoad() { lForward(&MediaPlayerFuncs::load); }
extern "C" void Java_com_vostel_media_core_MediaControl_nativeStop() { lForward(&MediaPlayerFuncs::stop); }
extern "C" void Java_com_vostel_media_core_MediaControl_nativePause() { lForward(&MediaPlayerFuncs::pause); }
extern "C" void Java_com_vostel_media_core_MediaControl_nativeRestart() {
  lForward(&MediaPlayerFuncs::restart);
}
extern "C" void Java_com_vostel_media_core_MediaControl_nativeUnload() {
  lForward(&MediaPlayerFuncs::unload);
}
extern "C" void Java_com_vostel_media_core_MediaControl_nativeGetState() {
  lForward(&MediaPlayerFuncs::getState);
}
extern "C" void Java_com_vostel_media_core_MediaControl_nativeGetIncludedContents() {
  lForward(&MediaPlayerFuncs::getIncludedContents);
}

extern "C" void Java_com_vostel_media_core_MediaControl_nativeStart() {
  // Arguments are (handler, id, loopCount).
  const int32_t loopCount = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPopHandler()->start(id, loopCount));
}

extern "C" void Java_com_vostel_media_core_MediaControl_nativeSetTime() {
  // The long is split into 32-bit halves for setTime. Example: 0x0000000100000010 gives high 1 and
  // low 16.
  const auto time = static_cast<uint64_t>(vsNativeMethod_popLong());
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(
      lPopHandler()->setTime(id, static_cast<int32_t>(time >> 32), static_cast<int32_t>(time & 0xFFFFFFFFu)));
}

extern "C" void Java_com_vostel_media_core_MediaControl_nativeGetTime() {
  const int32_t id = vsNativeMethod_popInt();
  int32_t high = 0;
  int32_t low = 0;
  // getTime fills the two halves; mediaNatives_returnTime turns a negative result into -1.
  const int32_t result = lPopHandler()->getTime(id, &high, &low);
  mediaNatives_returnTime(result, high, low);
}

extern "C" void Java_com_vostel_media_core_MediaControl_nativeGetUserControllerCount() {
  const auto* user = static_cast<const MediaUserController*>(lPopHandler()->userController);
  // Answers 0 when the type has no user controller.
  vsNativeMethod_setReturnInt(user == nullptr ? 0 : user->count());
}

// Arguments are (handler, index, int[] out); the answer is the name String or null. The array is
// held in a handle because building the text allocates. With no user controller it answers null
// and throws nothing.
extern "C" void Java_com_vostel_media_core_MediaControl_nativeGetUserControllerName() {
  VmHandle out;
  vsHandle_push(&out, static_cast<VmRef>(vsNativeMethod_popInt()));
  const int32_t index = vsNativeMethod_popInt();
  const auto* user = static_cast<const MediaUserController*>(lPopHandler()->userController);
  vsNativeMethod_setReturnInt(0);
  if (user == nullptr) {
    vsHandle_close(&out);
    return;
  }
  if (out.object == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
  } else if (vsNativeMethod_getIntArrayLength(out.object) < 1) {
    vsNativeMethod_throwException(kOutOfBoundsClass);
  } else {
    int32_t value = 0;
    const bool found = mediaNatives_returnText(
        [&](char16_t* buffer, int32_t capacity) { return user->name(index, &value, buffer, capacity); });
    // out[0] receives the controller's value only when a name String was returned.
    if (found) vsNativeMethod_setIntArrayElement(out.object, 0, value);
  }
  vsHandle_close(&out);
}

// No part of the system registers a completion callback: nothing to run.
extern "C" void Java_com_vostel_media_core_MediaControl_nativeNotifyBlockingComplete() {
  (void)vsNativeMethod_popInt();
}

extern "C" void Java_com_vostel_media_core_MediaControl_nativeNotifyDeviceReleased() {
  // The popped player id is passed unchanged to the port hook; no return value is set.
  JkMediaHookPlayerReleased(vsNativeMethod_popInt());
}

extern "C" void Java_com_vostel_media_core_MediaControl_nativePostEvent() {
  const auto mediaType = static_cast<uint32_t>(vsNativeMethod_popInt());
  const auto id = static_cast<uint32_t>(vsNativeMethod_popInt());
  (void)vsNativeMethod_popInt();  // the handler: not needed to post
  // Five words: the id, the media type, the kMediaEventFromJava mark and two zero words. The
  // static_assert checks only the total size, so this order must follow MediaEvent's field order.
  // The native answers 1 whatever mediaBase_postEvent reports.
  const uint32_t words[] = {id, mediaType, kMediaEventFromJava, 0, 0};
  static_assert(sizeof words == sizeof(MediaEvent));
  (void)mediaBase_postEvent(words);
  vsNativeMethod_setReturnInt(1);
}

// --- MediaType

extern "C" void Java_com_vostel_media_core_MediaType_nativeInit() { (void)mediaBase_initialize(); }

// The probe reads the array while the native runs and allocates nothing
// meanwhile: the array cannot move, so it needs no pin.
extern "C" void Java_com_vostel_media_core_MediaType_nativeProbe() {
  // A null array answers -1 and throws nothing; otherwise the answer is whatever
  // mediaBase_probeType reports.
  const auto data = static_cast<VmRef>(vsNativeMethod_popInt());
  if (data == 0) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  vsNativeMethod_setReturnInt(
      mediaBase_probeType(reinterpret_cast<const uint8_t*>(vsNativeMethod_getByteArrayData(data)),
                          vsNativeMethod_getByteArrayLength(data)));
}

extern "C" void Java_com_vostel_media_core_MediaType_nativeCanStream() {
  const MediaPlayerFuncs* handler = lPopHandler();
  const MediaMultiController* multi = handler == nullptr ? nullptr : lMulti(handler);
  // Answers 1 only when the handler has a multi controller that has a streams entry.
  vsNativeMethod_setReturnInt(multi != nullptr && multi->streams != nullptr ? 1 : 0);
}

extern "C" void Java_com_vostel_media_core_MediaType_nativeGetHandler() {
  // Argument is a media type; the answer is the handler record's address as an int handler value.
  const MediaPlayerFuncs* handler = mediaBase_getHandler(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsWord_fromPointer(handler)));
}

extern "C" void Java_com_vostel_media_core_MediaType_nativeGetMimeType() {
  const MediaPlayerFuncs* handler = lPopHandler();
  vsNativeMethod_setReturnInt(0);
  if (handler == nullptr) return;
  const char16_t* text = nullptr;
  const int32_t count = handler->getMIMEType(&text);
  // The handler's text is copied only here; a null text or a negative count gives null.
  if (text != nullptr && count >= 0) lReturnUnits(text, count);
}

extern "C" void Java_com_vostel_media_core_MediaType_nativeGetTypes() {
  int32_t count = 0;
  const VmPtr<const MediaPlayerFuncs>* handlers = mediaBase_getHandlers(&count);
  // If the array cannot be made, 0 (null) is returned and the loop is skipped. Elements follow the
  // order mediaBase_getHandlers gives.
  const VmRef array = vsNativeMethod_newIntArray(nullptr, count);
  vsNativeMethod_setReturnInt(static_cast<int32_t>(array));
  if (array == 0) return;
  for (int32_t i = 0; i < count; ++i)
    vsNativeMethod_setIntArrayElement(array, i, static_cast<int32_t>(handlers[i]->mediaType));
}

// --- MediaManager and the small classes

// The class initialiser: MediaType's class and its handler field must be
// there (a missing field ends the VM).
extern "C" void Java_com_vostel_media_MediaManager_nativeInit() {
  // lTypeOptional reads this field to turn a MediaType object into its handler value.
  gFields.controllerId =
      vsNativeMethod_getFieldIdByClassName("controllerID", "I", "com/vostel/media/core/MediaType");
}

namespace {

// The optional entry of a MediaType object's type, or null.
const void* lTypeOptional(MediaOptionalController kind) {
  const auto type = static_cast<VmRef>(vsNativeMethod_popInt());
  if (type == 0) return nullptr;
  const MediaPlayerFuncs* handler = lHandler(vsNativeMethod_getIntField(gFields.controllerId, type));
  if (handler == nullptr || handler->optionalControllers == nullptr) return nullptr;
  // optionalControllers is indexed by kind; an entry is null when the type lacks that controller.
  return handler->optionalControllers[kind];
}

void lReturnFormatCount(MediaOptionalController kind) {
  const auto* formats = static_cast<const MediaFormatQueries*>(lTypeOptional(kind));
  // Answers 0 when the type has no such format table.
  vsNativeMethod_setReturnInt(formats == nullptr ? 0 : formats->formatCount());
}

void lReturnFormat(MediaOptionalController kind) {
  // Arguments are (type, index); index is last, so it is popped before the type.
  const int32_t index = vsNativeMethod_popInt();
  const auto* formats = static_cast<const MediaFormatQueries*>(lTypeOptional(kind));
  vsNativeMethod_setReturnInt(0);
  if (formats == nullptr) return;
  const char16_t* text = nullptr;
  const int32_t length = formats->format(index, &text);
  if (text != nullptr && length >= 0) lReturnUnits(text, length);
}

}  // namespace

extern "C" void Java_com_vostel_media_MediaManager_nativeGetRecordFormatCount() {
  lReturnFormatCount(kMediaOptionalRecord);
}
extern "C" void Java_com_vostel_media_MediaManager_nativeGetRecordFormat() {
  lReturnFormat(kMediaOptionalRecord);
}
extern "C" void Java_com_vostel_media_MediaManager_nativeGetSnapshotFormatCount() {
  lReturnFormatCount(kMediaOptionalSnapshot);
}
extern "C" void Java_com_vostel_media_MediaManager_nativeGetSnapshotFormat() {
  lReturnFormat(kMediaOptionalSnapshot);
}
extern "C" void Java_com_vostel_media_MediaManager_nativeGetCaptureLocator() {
  using NameQuery = int32_t (*)(const char16_t**);
  // For the input device, the optional entry holds a function pointer of the NameQuery form,
  // called through *device.
  const auto* device = static_cast<const NameQuery*>(lTypeOptional(kMediaOptionalInputDevice));
  vsNativeMethod_setReturnInt(0);
  if (device == nullptr) return;
  const char16_t* text = nullptr;
  const int32_t length = (*device)(&text);
  if (text != nullptr && length >= 0) lReturnUnits(text, length);
}

extern "C" void Java_com_vostel_media_MediaManager_nativeGetProtocolCount() {
  vsNativeMethod_setReturnInt(kProtocolCount);
}

// An index outside the table gives null, as its end entry does.
extern "C" void Java_com_vostel_media_MediaManager_nativeGetProtocol() {
  const int32_t index = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(0);
  if (index < 0 || index > kProtocolCount || kProtocols[index] == nullptr) return;
  const char* text = kProtocols[index];
  int32_t length = 0;
  while (text[length] != '\0') ++length;
  lReturnUtf8(text, length);
}

extern "C" void Java_com_vostel_media_MediaManager_nativeIsRealtimeMidiSupported() {
  // The port's answer is reduced to 0 or 1.
  vsNativeMethod_setReturnInt(JkMediaIsRealtimeMidiSupported() != 0 ? 1 : 0);
}

extern "C" void Java_com_vostel_media_option_mmapi_MMAPIOptions_nativeGetOptions() {
  // Every call answers 0.
  vsNativeMethod_setReturnInt(0);
}

extern "C" void Java_com_vostel_media_core_MediaProfile_nativeIsSupportedType() {
  // The port's answer is returned unchanged.
  vsNativeMethod_setReturnInt(JkMediaIsSupportedType(vsNativeMethod_popInt()));
}

extern "C" void Java_com_vostel_media_AbstractHandler_nativeGetHandlerNames() {
  // The names array is filled in place; no return value is set.
  mediaHandlers_fillNames(static_cast<VmRef>(vsNativeMethod_popInt()));
}

extern "C" void Java_com_vostel_media_AbstractHandler_nativeGetHandlerCount() {
  vsNativeMethod_setReturnInt(mediaHandlers_count());
}
