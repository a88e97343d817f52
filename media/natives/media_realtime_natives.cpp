// The realtime MIDI device and the input-device natives (see
// media_realtime_natives.h).
#include "media/natives/media_realtime_natives.h"

#include "media/media_controllers.h"
#include "media/natives/media_player_natives.h"
#include "port/media.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/memory_service.h"

namespace {

// The media type number of the realtime device: nOpen lists each opened id under it, and
// nReleaseInput finds the player by the record's mediaType, which holds this value.
constexpr uint32_t kRealtimeMediaType = 1;

// Per-run state of the realtime device: the ids lCreate has listed, and the cached answer to
// whether the port offers realtime MIDI.
struct RealtimeState {
  VmPtr<RealtimeMidiDeviceEntry> devices;  // the list head
  // A 0 answer is not told apart from never asked, so nGetDevice asks the port again on every call
  // until it answers non-zero.
  int32_t supported;                       // the port's answer, 0 until asked (or none)
};
static_assert(sizeof(RealtimeState) == 8);

VS_VMBSS(RealtimeState) gRealtime = {};
// The device's optional table: only the MIDI entry is ever set.
VS_VMBSS(const void* [kMediaOptionalCount]) gRealtimeOptional = {};

// Never returns null: an empty list or an unlisted id is a fatal error. That is why lLoad,
// lUnload, lSuspend and lResume dereference the result without a check.
RealtimeMidiDeviceEntry* lFindDevice(int32_t id) {
  if (gRealtime.devices.get() == nullptr)
    vsNativeMethod_fatalError("***(RealtimeMIDIControl) getMIDIDevice() error: pMIDIDevices == NULL\n");
  for (RealtimeMidiDeviceEntry* e = gRealtime.devices.get(); e != nullptr; e = e->next.get())
    if (e->deviceId == id) return e;
  vsNativeMethod_fatalError("***(RealtimeMIDIControl) getMIDIDevice() error: device not found\n");
}

// Unlinks by walking the links themselves, so the head and an inner entry are removed the same
// way. An empty list is fatal, but an id that is not listed is passed over without effect.
void lFreeDevice(int32_t id) {
  if (gRealtime.devices.get() == nullptr)
    vsNativeMethod_fatalError(
        "***(RealtimeMIDIControl) freeMIDIDevice() fatal error: pMIDIDevices == NULL\n");
  for (VmPtr<RealtimeMidiDeviceEntry>* link = &gRealtime.devices; link->get() != nullptr;
       link = &link->get()->next) {
    RealtimeMidiDeviceEntry* e = link->get();
    if (e->deviceId != id) continue;
    *link = e->next.get();
    vsMemory_freePointer(e);
    return;
  }
}

// The length is in UTF-16 units: "audio/midi" has 10 of them.
int32_t lGetMimeType(const char16_t** text) {
  *text = u"audio/midi";
  return 10;
}
int32_t lProbe(const uint8_t*, int32_t) { return 1; }
int32_t lOpenForCheck(const uint8_t*, int32_t) { return 0x10000; }
int32_t lZeroCheck(int32_t, int32_t*) { return 0; }
int32_t lZeroId(int32_t) { return 0; }
int32_t lZeroTwoOuts(int32_t, int32_t* a, int32_t* b) {
  *a = 0;
  *b = 0;
  return 0;
}

// The port is asked for a new id with -1. Only a positive id gets an entry, pushed at the head
// with open 0. The id is answered even when the entry could not be allocated.
int32_t lCreate() {
  const int32_t id = JkRealtimeMidiStub1(-1);
  if (id > 0) {
    auto* e = static_cast<RealtimeMidiDeviceEntry*>(vsMemory_allocPointer(sizeof(RealtimeMidiDeviceEntry)));
    if (e != nullptr) {
      e->deviceId = id;
      e->open = 0;
      e->next = gRealtime.devices.get();
      gRealtime.devices = e;
    }
  }
  return id;
}

// The entry is removed only when the port's destroy answers 0 or more. Otherwise it stays listed
// and can still be found.
int32_t lDestroy(int32_t id) {
  const int32_t result = JkRealtimeMidiStub2(id);
  if (result >= 0) lFreeDevice(id);
  return result;
}

int32_t lSet(int32_t, const uint8_t*, int32_t, int32_t) { return 0; }

// The lookup runs before the port call, so an unknown id fails fatally before the port is asked to
// load. The open flag is set only when the port answers exactly 0.
int32_t lLoad(int32_t id) {
  RealtimeMidiDeviceEntry* e = lFindDevice(id);
  const int32_t result = JkRealtimeMidiStub3(id);
  if (result == 0) e->open = 1;
  return result;
}

// Mirrors lLoad: the open flag is cleared only when the port's unload answers 0.
int32_t lUnload(int32_t id) {
  RealtimeMidiDeviceEntry* e = lFindDevice(id);
  const int32_t result = JkRealtimeMidiStub4(id);
  if (result == 0) e->open = 0;
  return result;
}

int32_t lStart(int32_t, int32_t) { return 0; }
int32_t lState(int32_t) { return kMediaStatePrefetched; }
int32_t lSetTime(int32_t, int32_t, int32_t) { return 0; }
int32_t lIncluded(int32_t) { return 1; }

// Unloads the port side of an open device but keeps its open flag at 1, so that lResume knows to
// load it again. Both answer 0 whatever the port answers.
int32_t lSuspend(int32_t id) {
  if (lFindDevice(id)->open == 1) JkRealtimeMidiStub4(id);
  return 0;
}

int32_t lResume(int32_t id) {
  if (lFindDevice(id)->open == 1) JkRealtimeMidiStub3(id);
  return 0;
}

int32_t lEventText(int32_t, int32_t, char16_t*, int32_t) { return 0; }
int32_t lEventValue(int32_t, int32_t) { return 0; }
// An event controller whose every query answers 0. lEventText fills the three text slots and
// lEventValue the two value slots.
const MediaEventController kEvents = {lEventText, lEventText, lEventValue, lEventValue, lEventText};

// Both volume operations go straight to the port.
const MediaVolumeController kVolume = {JkRealtimeMidiStub5, JkRealtimeMidiStub6};

// The user controller offers no controllers: the count is 0, the name query writes nothing, and
// every get or set operation answers -1.
const MediaUserController kUser = {
    [] { return 0; },
    [](int32_t, int32_t*, char16_t*, int32_t) { return 0; },
    [](int32_t, int32_t, int32_t, const int32_t*, int32_t) { return -1; },
    [](int32_t, int32_t, int32_t, int32_t*, int32_t) { return -1; },
    [](int32_t, int32_t, int32_t, const char16_t*, int32_t) { return -1; },
    [](int32_t, int32_t, int32_t, char16_t*, int32_t) { return -1; },
};

// The input device of a handler's type, or null.
const MediaInputDeviceRecord* lPopInputDevice() {
  // Pops the handler word. The result is null when the word is 0 or the type has no optional
  // table; the input-device entry itself can also be null, so callers check the result.
  const auto* handler =
      vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
  if (handler == nullptr || handler->optionalControllers == nullptr) return nullptr;
  return static_cast<const MediaInputDeviceRecord*>(handler->optionalControllers[kMediaOptionalInputDevice]);
}

void lReturnUnits(const char16_t* text, int32_t count) {
  // The result defaults to 0, a null String, so a missing text or a count of 0 or less answers
  // null. If the String cannot be created, OutOfMemoryError is thrown and the result stays 0.
  vsNativeMethod_setReturnInt(0);
  if (text == nullptr || count <= 0) return;
  const VmRef s = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(text), count);
  if (s == 0) vsNativeMethod_throwOutOfMemoryError();
  vsNativeMethod_setReturnInt(static_cast<int32_t>(s));
}

// The first format of a Record or Snapshot entry: its length, with *text.
int32_t lFirstFormat(const void* entry, const char16_t** text) {
  // A null entry or one with no formats answers 0 and leaves *text as it was.
  const auto* formats = static_cast<const MediaFormatQueries*>(entry);
  if (formats == nullptr || formats->formatCount() <= 0) return 0;
  return formats->format(0, text);
}

}  // namespace

// The handler record of the realtime device; nGetDevice hands out its address as the handler
// value. lZeroId and lZeroTwoOuts fill several slots that do nothing but answer 0.
const MediaPlayerFuncs kRealtimeMidiDevice = {
    kRealtimeMediaType,
    lGetMimeType,
    lProbe,
    lOpenForCheck,
    lZeroCheck,
    lZeroId,
    lZeroTwoOuts,
    lCreate,
    lDestroy,
    lSet,
    lLoad,
    lStart,
    lZeroId,
    lZeroId,
    lZeroId,
    lUnload,
    lState,
    lZeroTwoOuts,
    lSetTime,
    lZeroTwoOuts,
    lIncluded,
    lSuspend,
    lResume,
    &kEvents,
    &kVolume,
    &kUser,
    nullptr,
    gRealtimeOptional,
};

// --- RealtimeMIDIControl

// () -> the device's record value when the port offers realtime MIDI, else 0.
extern "C" void Java_com_vostel_media_core_RealtimeMIDIControl_nGetDevice() {
  // The port's answer is also stored, as a word, in the MIDI entry of the optional table, so that
  // entry is non-null exactly when the answer is non-zero.
  if (gRealtime.supported == 0) {
    gRealtime.supported = JkMediaIsRealtimeMidiSupported();
    gRealtimeOptional[kMediaOptionalMidi] =
        vsWord_toPointer<const void>(static_cast<VmWord>(gRealtime.supported));
  }
  vsNativeMethod_setReturnInt(
      gRealtime.supported != 0 ? static_cast<int32_t>(vsWord_fromPointer(&kRealtimeMidiDevice)) : 0);
}

// (device) -> a new device id, listed as an open player of type 1; 0.
extern "C" void Java_com_vostel_media_core_RealtimeMIDIControl_nOpen() {
  // The result is set to 0 first, so a null device answers 0. Any non-zero id, a negative one
  // included, is listed as an open player under type 1; the result of adding it is ignored.
  const auto* device = vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
  vsNativeMethod_setReturnInt(0);
  if (device == nullptr) return;
  const int32_t id = device->create();
  if (id != 0) (void)mediaBase_addPlayer(static_cast<int32_t>(kRealtimeMediaType), id, device);
  vsNativeMethod_setReturnInt(id);
}

extern "C" void Java_com_vostel_media_core_RealtimeMIDIControl_nCheck() {
  (void)vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(vsNativeMethod_popInt() != 0 ? 1 : -1);
}

extern "C" void Java_com_vostel_media_core_RealtimeMIDIControl_nLoad() {
  // The id is popped before the device word because it is the last argument. A null device answers
  // -1.
  const int32_t id = vsNativeMethod_popInt();
  const auto* device = vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
  vsNativeMethod_setReturnInt(device == nullptr ? -1 : device->load(id));
}

extern "C" void Java_com_vostel_media_core_RealtimeMIDIControl_nUnload() {
  const int32_t id = vsNativeMethod_popInt();
  const auto* device = vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
  vsNativeMethod_setReturnInt(device == nullptr ? -1 : device->unload(id));
}

// --- MediaInputDevice

extern "C" void Java_com_vostel_media_core_MediaInputDevice_nIsAvailable() { vsNativeMethod_setReturnInt(1); }

extern "C" void Java_com_vostel_media_core_MediaInputDevice_nGetName() {
  const MediaInputDeviceRecord* device = lPopInputDevice();
  const char16_t* text = nullptr;
  const int32_t count = device == nullptr ? 0 : device->name(&text);
  lReturnUnits(text, count);
}

// (handler, String[] keys, String[] values) -> operation 1 over the pairs.
extern "C" void Java_com_vostel_media_core_MediaInputDevice_nSetParameters() {
  // Pops in reverse order: values, keys, then the handler. The result stays -1 when there is no
  // device, or when building the pairs threw or ran out of memory.
  const auto values = static_cast<VmRef>(vsNativeMethod_popInt());
  const auto keys = static_cast<VmRef>(vsNativeMethod_popInt());
  const MediaInputDeviceRecord* device = lPopInputDevice();
  vsNativeMethod_setReturnInt(-1);
  if (device == nullptr) return;
  MediaParamPair* pairs = nullptr;
  int32_t count = 0;
  if (mediaNatives_buildParams(keys, values, &pairs, &count) != MediaParams::kReady) return;
  // Nothing is allocated between building the pairs and this call, as buildParams requires. The
  // block is freed only after the operation has read it.
  vsNativeMethod_setReturnInt(device->setParameters(pairs, count));
  if (pairs != nullptr) vsMemory_freePointer(pairs);
}

extern "C" void Java_com_vostel_media_core_MediaInputDevice_nOp2() {
  const MediaInputDeviceRecord* device = lPopInputDevice();
  vsNativeMethod_setReturnInt(device == nullptr ? -1 : device->op2());
}

extern "C" void Java_com_vostel_media_core_MediaInputDevice_nOp3() {
  const MediaInputDeviceRecord* device = lPopInputDevice();
  vsNativeMethod_setReturnInt(device == nullptr ? -1 : device->op3());
}

// (handler) -> the first Record format, else the first Snapshot format.
extern "C" void Java_com_vostel_media_core_MediaInputDevice_nGetDefaultFormat() {
  const auto* handler =
      vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
  vsNativeMethod_setReturnInt(0);
  if (handler == nullptr || handler->optionalControllers == nullptr) return;
  const char16_t* text = nullptr;
  int32_t length = lFirstFormat(handler->optionalControllers[kMediaOptionalRecord], &text);
  // The Snapshot format is tried only when the Record entry yields a length of 0 or less.
  if (length <= 0) length = lFirstFormat(handler->optionalControllers[kMediaOptionalSnapshot], &text);
  lReturnUnits(text, length);
}

// --- MediaInputDeviceControl

// (handler, id) -> slot 8 with (id, null, 0, -1): the data are detached,
// and the player's copy of them freed.
extern "C" void Java_com_vostel_media_core_MediaInputDeviceControl_nReleaseInput() {
  const int32_t id = vsNativeMethod_popInt();
  const auto* handler =
      vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
  // The data are detached by setting them to null with length 0 and -1.
  const int32_t result = handler->set(id, nullptr, 0, -1);
  MediaOpenPlayer* node = mediaBase_findPlayer(static_cast<int32_t>(handler->mediaType), id);
  // The open player's copy of the data is freed and cleared only when the set operation answered 0
  // or more. The result is returned whether or not a player was found.
  if (result >= 0 && node != nullptr && node->data.get() != nullptr) {
    vsMemory_freePointer(node->data.get());
    node->data = nullptr;
  }
  vsNativeMethod_setReturnInt(result);
}
