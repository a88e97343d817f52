// The presenter's host keys: each host key, with or without Shift, names a
// key of the one device-key table (keymap.h), which gives its virtual key.
//
//   a-z, 0-9 (also on the keypad)   the key of that name, Shift or not
//   Shift-8, keypad *               star
//   Shift-3, keypad #               pound
//   arrows                          up, down, left, right
//   Return, keypad Enter            enter
//   Backspace, Escape               back
//   F1, F2, F3                      soft1, soft2, talk
//   Home                            home
//
// Any other host key is no device key.
#pragma once

#include <cstdint>

// The device-key name of an SDL key code with its SDL modifiers; nullptr
// when the host key is no device key.
const char* vsCeHostKeys_name(int32_t keycode, uint16_t modifiers);
