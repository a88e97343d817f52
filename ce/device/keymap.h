// The device's keys: one table for `cedevice key` and the presenter's host
// keys, the key SPEC syntax of `cedevice key`, and the arguments of
// `cedevice pointer` (X 0-239, Y 0-319 in decimal without leading zeros,
// then tap, down, up or move; tap when left out).
//
//   NAME         0-9, star (VK_F8), pound (VK_F9), up, down, left, right,
//                enter (VK_RETURN), back (VK_ESCAPE), soft1, soft2, talk
//                (VK_F1-VK_F3), a-z, vk:0xNN (any virtual key 01-FE, upper-
//                case hexadecimal), home
//                (the device's Home: no key message)
//   SPEC         NAME (down then up), NAME:down, NAME:up, NAME:hold=N
//                (N 1-100 in decimal without leading zeros: N key-downs,
//                all but the first repeats, then up)
//
// A key message's lParam: repeat count 1; bit 30 for repeats and key-ups;
// bit 31 for key-ups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kKeyHome = 0;  // the virtual key of the Home event

constexpr uint32_t kKeyRepeatBit = 1u << 30;
constexpr uint32_t kKeyUpBit = 1u << 31;

// One key message: WM_KEYDOWN (up false) or WM_KEYUP, or Home (vk kKeyHome).
struct KeyEvent {
  uint32_t vk;
  bool up;
  uint32_t lParam;
};

// The virtual key of a device-key name (kKeyHome for "home"); false for no name.
bool vsCeKeys_lookup(const std::string& name, uint32_t* vk);

struct KeySpec {
  std::string name;
  uint32_t vk;
  enum Mode { Tap, Down, Up, Hold } mode;
  uint32_t count;  // Hold: 1-100
};

// Parses one SPEC; false for no SPEC, with what is wrong in *fault when
// fault is not null ("no such key", ...).
bool vsCeKeys_parse(const std::string& text, KeySpec* spec, const char** fault = nullptr);
// The text of a key argument: an accepted one prints back exactly as given.
std::string vsCeKeys_format(const KeySpec& spec);
// The key messages of a SPEC in order (Home: one event of kKeyHome).
std::vector<KeyEvent> vsCeKeys_events(const KeySpec& spec);

struct PointerSpec {
  uint32_t x, y;
  uint32_t action;  // 0 tap, 1 down, 2 up, 3 move
  bool actionGiven;
};

// Parses `cedevice pointer`'s X Y [ACTION] (two or three words).
bool vsCeKeys_parsePointer(const std::vector<std::string>& words, PointerSpec* spec);
// The words' text, joined by blanks: accepted words print back as given.
std::string vsCeKeys_formatPointer(const PointerSpec& spec);
