// The media functions of the port: the three player types of the media
// engine (WAV, tone sequence, MIDI file), single tones on the playback
// thread, and the release hooks.
//
// The players' lists live for the process, while the media data and the
// tone parsers belong to one VM run: when the framework reports the VM's
// stop (data released with 0, 0), every player left of each type, check
// players included, is destroyed.
#include "port/media.h"

#include "media/media_types.h"
#include "media/midi_playback.h"
#include "media/midi_player.h"
#include "media/tone_player.h"
#include "media/wav_player.h"
#include "port/trace.h"

namespace {

constexpr int32_t kTypes[] = {kMediaTypeWav, kMediaTypeTone, kMediaTypeMidi};

}  // namespace

const int32_t* JkMediaGetTypeList(int32_t* count) {
  *count = static_cast<int32_t>(sizeof kTypes / sizeof kTypes[0]);
  return kTypes;
}

int32_t JkMediaIsSupportedType(int32_t mediaType) {
  return mediaType >= kMediaTypeTone && mediaType <= kMediaTypeWav ? 1 : 0;
}

const MediaPlayerFuncs* JkMediaGetPlayerFuncs(int32_t mediaType) {
  switch (mediaType) {
    case kMediaTypeTone:
      return tonePlayer_getHandler();
    case kMediaTypeMidi:
      return midiPlayer_getHandler();
    case kMediaTypeWav:
      return waveCtrl_getHandler();
    default:
      return nullptr;
  }
}

int32_t JkMediaTonePlayNote(int32_t note, int32_t duration, int32_t volume) {
  TracePrintfA("JkMediaTonePlayNote\n");
  return tonePlayerPlayNote(note, duration, volume);
}

void JkMediaToneStopAllNotes() {
  TracePrintfA("JkMediaToneStopAllNotes\n");
  tonePlayerStopAllNotes();
}

// No custom sources or sinks and no stream types.
int32_t JkMediaCustomSourceGetCount() {
  TracePrintfA("JkMediaCustomSourceGetCount\n");
  return 0;
}

int32_t JkMediaCustomSourceGetScheme(int32_t, const char16_t**) {
  TracePrintfA("JkMediaCustomSourceGetScheme\n");
  return 0;
}

int32_t JkMediaCustomSourceGetCreator(const char16_t**) {
  TracePrintfA("JkMediaCustomSourceGetCreator\n");
  return 0;
}

int32_t JkMediaCustomSinkGetCount() {
  TracePrintfA("JkMediaCustomSinkGetCount\n");
  return 0;
}

int32_t JkMediaCustomSinkGetScheme(int32_t, const char16_t**) {
  TracePrintfA("JkMediaCustomSinkGetScheme\n");
  return 0;
}

int32_t JkMediaCustomSinkGetCreator(const char16_t**) {
  TracePrintfA("JkMediaCustomSinkGetCreator\n");
  return 0;
}

int32_t JkMediaStreamGetCount() {
  TracePrintfA("JkMediaStreamGetCount\n");
  return 0;
}

int32_t JkMediaStreamGetController(int32_t) {
  TracePrintfA("JkMediaStreamGetController\n");
  return 0;
}

int32_t JkMediaIsRealtimeMidiSupported() { return 0; }

void JkMediaHookDataReleased(int32_t mediaType, int32_t extraDataId) {
  if (mediaType != 0 || extraDataId != 0) return;
  waveCtrl_destroyAll();
  tonePlayer_destroyAll();
  midiPlayer_destroyAll();
}

void JkMediaHookPlayerReleased(int32_t) {}

int32_t JkRealtimeMidiStub1(int32_t) { return 0; }
int32_t JkRealtimeMidiStub2(int32_t) { return 0; }
int32_t JkRealtimeMidiStub3(int32_t) { return 0; }
int32_t JkRealtimeMidiStub4(int32_t) { return 0; }
int32_t JkRealtimeMidiStub5(int32_t, int32_t) { return 0; }
int32_t JkRealtimeMidiStub6(int32_t) { return 0; }
