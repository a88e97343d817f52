// The "sdl" back end: the mixer's frames go to an SDL audio device
// (44,100 Hz stereo s16), whose callback pulls them. When no device opens,
// one log line says so and the layer plays to the null back end.
#pragma once

#include <memory>

#include "ce/mm/mixer.h"

std::unique_ptr<VsCeMmBackend> vsCeMm_makeSdlBackend();
