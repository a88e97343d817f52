// The soft-key bar that the lcdui natives drive: labels and repaint of the
// soft-key bar (the numbered operations are accepted and ignored by the
// window). Vostel_VM defines them (port/host/vm_keys.cpp); test programs
// link the test port's stand-ins, each writing one trace line. The device
// functions the natives call (key tables, backlight, vibration) are those
// of port/device.h.
#pragma once

#include <cstdint>

#include "port/device.h"

// Posts the label (count UTF-16 units, copied) for soft key 1 (left) or 2.
int32_t JkSoftkeySetLabel(const uint16_t* text, int32_t count, int32_t index);
int32_t JkSoftkeyPaint();
int32_t JkSoftkeyPostOp2(int32_t number);
int32_t JkSoftkeyPostOp3();
int32_t JkSoftkeyPostOp4(int32_t number);
