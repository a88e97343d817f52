// The shared MIDI output (see midi_comm.h).
#include "media/midi_comm.h"

#include <mutex>
#include <new>

#include "ce/mm/waveout.h"
#include "port/trace.h"

namespace {

// The device needs a tempo; messages all have delta 0, so it never counts.
constexpr DWORD kUsPerQuarterNote = 9600000;
constexpr DWORD kTicksPerQuarterNote = 1;

// gLock guards gDevice and gUsers; gUsers counts successful opens not yet matched by a close.
std::mutex gLock;
HWAVEOUT gDevice = nullptr;
int32_t gUsers = 0;

// A message and the header that carries it, freed together.
struct Message {
  WAVEHDR header;
  WAVEFORMAT_MIDI_MESSAGE record;
};

// Only WOM_DONE is handled: the finished header is unprepared, and the Message whose address
// dwUser carries is deleted, freeing the header and the record together.
void midiCommCallback(HWAVEOUT device, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* header = reinterpret_cast<WAVEHDR*>(param1);
  waveOutUnprepareHeader(device, header, sizeof *header);
  delete reinterpret_cast<Message*>(header->dwUser);
}

}  // namespace

int32_t midiCommOpen() {
  TracePrintfA("midiCommOpen\n");
  std::lock_guard<std::mutex> lock(gLock);
  // Later users share the open device; a failed open leaves gUsers at 0, so the next call tries
  // again.
  if (gUsers > 0) {
    ++gUsers;
    return 1;
  }
  WAVEFORMAT_MIDI format{};
  format.wfx = {WAVE_FORMAT_MIDI, 1, 32, 32, 8, 16, kWaveFormatMidiExtra};
  format.USecPerQuarterNote = kUsPerQuarterNote;
  format.TicksPerQuarterNote = kTicksPerQuarterNote;
  MMRESULT result = MMSYSERR_NODRIVER;
  if (waveOutGetNumDevs() >= 1)
    result = waveOutOpen(&gDevice, WAVE_MAPPER, &format.wfx, reinterpret_cast<DWORD_PTR>(midiCommCallback), 0,
                         CALLBACK_FUNCTION);
  if (result != MMSYSERR_NOERROR) {
    TracePrintfA("midi_open - failed, error code = %x\n", result);
    gDevice = nullptr;
    return 0;
  }
  gUsers = 1;
  return 1;
}

void midiCommClose() {
  TracePrintfA("midiCommClose\n");
  HWAVEOUT device = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    // A close with no users is ignored; the handle is cleared under the lock, so any send racing
    // the reset sees null and gets MMSYSERR_INVALHANDLE.
    if (gUsers == 0 || --gUsers > 0) return;
    device = gDevice;
    gDevice = nullptr;
  }
  // The reset returns every queued header through the callback, which frees them before the device
  // closes.
  waveOutReset(device);
  waveOutClose(device);
}

MMRESULT midiCommSendShort(uint8_t status, uint8_t data1, uint8_t data2) {
  auto* m = new (std::nothrow) Message{};
  if (m == nullptr) return MMSYSERR_NOMEM;
  // For example, status 0x90, data1 60 and data2 100 pack to 0x00643C90.
  m->record = {0, DWORD{status} | DWORD{data1} << 8 | DWORD{data2} << 16};
  m->header.lpData = reinterpret_cast<char*>(&m->record);
  m->header.dwBufferLength = sizeof m->record;
  m->header.dwUser = reinterpret_cast<DWORD_PTR>(m);
  m->header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  m->header.dwLoops = 1;
  std::lock_guard<std::mutex> lock(gLock);
  MMRESULT result = MMSYSERR_INVALHANDLE;
  // The write happens only after a successful prepare; a failed prepare leaves its result to be
  // returned.
  if (gDevice != nullptr && (result = waveOutPrepareHeader(gDevice, &m->header, sizeof m->header)) == 0)
    result = waveOutWrite(gDevice, &m->header, sizeof m->header);
  // Only headers the device accepted reach the callback, so every other message is deleted here.
  if (result != MMSYSERR_NOERROR) delete m;
  return result;
}
