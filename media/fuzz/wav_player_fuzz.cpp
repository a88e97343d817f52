// Arbitrary bytes through the WAV player's whole life on the null sound
// device and the manual clock: probe, check, load (the chunk search and the
// format's checks before a device is opened), times, a start that fills
// every buffer, a played stretch and a stop. The first byte picks the loop
// count and how far the clock moves. A loaded file's duration (none for
// an empty data chunk) and media time are never negative.
#include <cstdlib>
#include <vector>

#include "ce/mm/mmclock.h"
#include "ce/mm/mmconfig.h"
#include "media/media_base.h"
#include "media/wav_player.h"
#include "tests/support/fuzz_main.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void body(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    VsCeMmConfig config;
    config.backend = "null";
    vsCeMm_configure(config);
    vsCeMm_useManualClock();
    // The sound layer's threads end before the program's statics go.
    std::atexit(vsCeMm_shutdown);
    return true;
  }();
  (void)ready;
  if (size < 1 || size > 1 << 20) return;
  const uint8_t control = data[0];
  // A copy of exactly the file's bytes, so that any read past it is seen.
  const std::vector<uint8_t> bytes(data + 1, data + size);
  const int32_t length = static_cast<int32_t>(bytes.size());
  const MediaPlayerFuncs* f = waveCtrl_getHandler();
  f->probe(bytes.data(), length);

  const int32_t checkId = f->openForCheck(bytes.data(), length);
  if (checkId != 0) {
    int32_t inOut = 0;
    f->check(checkId, &inOut);
    int32_t a = 0;
    int32_t b = 0;
    f->checkExtent(checkId, &a, &b);
    f->checkClose(checkId);
  }

  const int32_t id = f->create();
  check(id != 0);
  if (f->set(id, bytes.data(), length, 0) == 0 && f->load(id) == 0) {
    int32_t high = 0;
    int32_t low = 0;
    // An empty data chunk has no duration: -1.
    if (f->getDuration(id, &high, &low) == 0) {
      check(high == 0 && low >= 0);
      f->setTime(id, 0, low / 2);
    } else {
      check(high == -1 && low == -1);
    }
    if (f->start(id, control & 3) == 0) {
      vsCeMm_advance(static_cast<DWORD>(control >> 2));
      check(f->getTime(id, &high, &low) == 0);
      const int64_t time = static_cast<int64_t>(high) << 32 | static_cast<uint32_t>(low);
      check(time >= 0);
      f->stop(id);
    }
    f->unload(id);
  }
  f->destroy(id);
}

}  // namespace

VS_FUZZ_TARGET(body)
