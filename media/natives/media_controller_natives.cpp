// The controller natives (see media_controller_natives.h).
#include "media/natives/media_controller_natives.h"

#include <cstdint>

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/natives/media_player_natives.h"
#include "vm/core/natives/native_method.h"

namespace {

// What the range natives answer when the range cannot be had.
constexpr int32_t kDefaultRate = 100000;
constexpr int32_t kDefaultPitch = 0;

const MediaPlayerFuncs* lPopHandler() {
  return vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
}

template <class Record>
const Record* lPopController() {
  return vsWord_toPointer<const Record>(static_cast<VmWord>(vsNativeMethod_popInt()));
}

void lReturnRecord(const void* record) {
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsWord_fromPointer(record)));
}

const void* lOptional(const MediaPlayerFuncs* handler, MediaOptionalController kind) {
  if (handler == nullptr || handler->optionalControllers == nullptr) return nullptr;
  return handler->optionalControllers[kind];
}

// The optional entry, offered only when `companion` is offered too.
void lReturnOptional(MediaOptionalController kind, MediaOptionalController companion = kMediaOptionalCount) {
  const MediaPlayerFuncs* handler = lPopHandler();
  const void* record = lOptional(handler, kind);
  if (companion != kMediaOptionalCount && lOptional(handler, companion) == nullptr) record = nullptr;
  lReturnRecord(record);
}

// (ctl, id, value) -> the set operation's answer.
template <class Record>
void lSet(int32_t (*const Record::*operation)(int32_t, int32_t)) {
  const int32_t value = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt((lPopController<Record>()->*operation)(id, value));
}

// (ctl, id) -> the get operation's answer.
template <class Record>
void lGet(int32_t (*const Record::*operation)(int32_t)) {
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt((lPopController<Record>()->*operation)(id));
}

// (ctl, id) -> one end of the range, or the default when it cannot be had.
template <class Record>
void lRangeEnd(int32_t (*const Record::*operation)(int32_t, int32_t*, int32_t*), bool maximum,
               int32_t fallback) {
  const int32_t id = vsNativeMethod_popInt();
  int32_t low = 0;
  int32_t high = 0;
  if ((lPopController<Record>()->*operation)(id, &low, &high) < 0) {
    vsNativeMethod_setReturnInt(fallback);
  } else {
    vsNativeMethod_setReturnInt(maximum ? high : low);
  }
}

// (ctl, id, index) -> the text of a meta-data operation; null without one.
void lMetaText(int32_t (*const MediaMetaDataController::*operation)(int32_t, int32_t, char16_t*, int32_t)) {
  const int32_t index = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* meta = lPopController<MediaMetaDataController>();
  if (meta == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  mediaNatives_returnText(
      [&](char16_t* buffer, int32_t capacity) { return (meta->*operation)(id, index, buffer, capacity); });
}

}  // namespace

// --- getters

extern "C" void Java_com_vostel_media_core_MediaVolumeController_nGetController() {
  const MediaPlayerFuncs* handler = lPopHandler();
  lReturnRecord(handler == nullptr ? nullptr : handler->volumeController);
}

extern "C" void Java_com_vostel_media_core_MediaEventController_nGetController() {
  const MediaPlayerFuncs* handler = lPopHandler();
  lReturnRecord(handler == nullptr ? nullptr : handler->eventController);
}

extern "C" void Java_com_vostel_media_core_MediaUserController_nGetController() {
  const MediaPlayerFuncs* handler = lPopHandler();
  lReturnRecord(handler == nullptr ? nullptr : handler->userController);
}

extern "C" void Java_com_vostel_media_core_MediaMultiController_nGetController() {
  const MediaPlayerFuncs* handler = lPopHandler();
  const auto* multi =
      handler == nullptr ? nullptr : static_cast<const MediaMultiController*>(handler->multiController);
  lReturnRecord(multi == nullptr ? nullptr : multi->linking);
}

extern "C" void Java_com_vostel_media_core_MediaTempoController_nGetController() {
  lReturnOptional(kMediaOptionalTempo, kMediaOptionalSpeed);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetController() {
  lReturnOptional(kMediaOptionalSpeed);
}
extern "C" void Java_com_vostel_media_core_MediaStopController_nGetController() {
  lReturnOptional(kMediaOptionalStop);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetController() {
  lReturnOptional(kMediaOptionalPitch);
}
extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetController() {
  lReturnOptional(kMediaOptionalMetaData);
}
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetController() {
  lReturnOptional(kMediaOptionalMidi);
}
extern "C" void Java_com_vostel_media_core_MediaSyncController_nGetController() {
  lReturnOptional(kMediaOptionalSync);
}
extern "C" void Java_com_vostel_media_core_MediaVideoController_nGetController() {
  lReturnOptional(kMediaOptionalVideo);
}
extern "C" void Java_com_vostel_media_core_MediaFrameController_nGetController() {
  lReturnOptional(kMediaOptionalFrame, kMediaOptionalVideo);
}
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nGetController() {
  lReturnOptional(kMediaOptionalSnapshot);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nGetController() {
  lReturnOptional(kMediaOptionalRecord);
}

// --- operations

extern "C" void Java_com_vostel_media_core_MediaVolumeController_nSetVolume() {
  lSet(&MediaVolumeController::setVolume);
}
extern "C" void Java_com_vostel_media_core_MediaVolumeController_nGetVolume() {
  lGet(&MediaVolumeController::getVolume);
}

extern "C" void Java_com_vostel_media_core_MediaSpeedController_nSetRate() {
  lSet(&MediaSpeedController::setRate);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetRate() {
  lGet(&MediaSpeedController::getRate);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetMinRate() {
  lRangeEnd(&MediaSpeedController::getRateRange, false, kDefaultRate);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetMaxRate() {
  lRangeEnd(&MediaSpeedController::getRateRange, true, kDefaultRate);
}

extern "C" void Java_com_vostel_media_core_MediaTempoController_nSetTempo() {
  lSet(&MediaTempoController::set);
}
extern "C" void Java_com_vostel_media_core_MediaTempoController_nGetTempo() {
  lGet(&MediaTempoController::get);
}

extern "C" void Java_com_vostel_media_core_MediaStopController_nSetStopTime() {
  const auto time = static_cast<uint64_t>(vsNativeMethod_popLong());
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPopController<MediaStopController>()->setStopTime(
      id, static_cast<int32_t>(time >> 32), static_cast<int32_t>(time & 0xFFFFFFFFu)));
}

extern "C" void Java_com_vostel_media_core_MediaStopController_nGetStopTime() {
  const int32_t id = vsNativeMethod_popInt();
  int32_t high = 0;
  int32_t low = 0;
  const int32_t result = lPopController<MediaStopController>()->getStopTime(id, &high, &low);
  mediaNatives_returnTime(result, high, low);
}

extern "C" void Java_com_vostel_media_core_MediaPitchController_nSetPitch() {
  lSet(&MediaPitchController::set);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetPitch() {
  lGet(&MediaPitchController::get);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetMinPitch() {
  lRangeEnd(&MediaPitchController::getRange, false, kDefaultPitch);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetMaxPitch() {
  lRangeEnd(&MediaPitchController::getRange, true, kDefaultPitch);
}

extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetKeyCount() {
  lGet(&MediaMetaDataController::keyCount);
}
extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetKey() {
  lMetaText(&MediaMetaDataController::key);
}
extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetKeyValue() {
  lMetaText(&MediaMetaDataController::value);
}

// (note, duration, volume): a single tone, independent of any player.
extern "C" void Java_com_vostel_media_core_MediaToneSeqController_nPlayNote() {
  const int32_t volume = vsNativeMethod_popInt();
  const int32_t duration = vsNativeMethod_popInt();
  const int32_t note = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(mediaBase_playNote(note, duration, volume));
}
