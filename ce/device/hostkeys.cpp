// The presenter's host keys (see hostkeys.h).
#include "ce/device/hostkeys.h"

#include <SDL_keycode.h>

namespace {

// One row of the host-key table: an SDL key code, whether it needs Shift, and the device-key name.
struct HostKey {
  SDL_Keycode keycode;
  bool shift;  // only with Shift held; rows with Shift come first
  const char* name;
};

// Shift rows come first so that Shift-8 and Shift-3 yield star and pound before the digit fallback
// gives "8" or "3". Keypad digits appear here because the fallback covers only the main digit row.
constexpr HostKey kHostKeys[] = {
    {SDLK_8, true, "star"},          {SDLK_3, true, "pound"},         {SDLK_KP_MULTIPLY, false, "star"},
    {SDLK_KP_HASH, false, "pound"},  {SDLK_UP, false, "up"},          {SDLK_DOWN, false, "down"},
    {SDLK_LEFT, false, "left"},      {SDLK_RIGHT, false, "right"},    {SDLK_RETURN, false, "enter"},
    {SDLK_KP_ENTER, false, "enter"}, {SDLK_BACKSPACE, false, "back"}, {SDLK_ESCAPE, false, "back"},
    {SDLK_F1, false, "soft1"},       {SDLK_F2, false, "soft2"},       {SDLK_F3, false, "talk"},
    {SDLK_HOME, false, "home"},      {SDLK_KP_0, false, "0"},         {SDLK_KP_1, false, "1"},
    {SDLK_KP_2, false, "2"},         {SDLK_KP_3, false, "3"},         {SDLK_KP_4, false, "4"},
    {SDLK_KP_5, false, "5"},         {SDLK_KP_6, false, "6"},         {SDLK_KP_7, false, "7"},
    {SDLK_KP_8, false, "8"},         {SDLK_KP_9, false, "9"},
};

constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char* kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

}  // namespace

const char* vsCeHostKeys_name(int32_t keycode, uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // The first matching row wins. A row without the Shift requirement matches whether or not Shift
  // is held.
  for (const HostKey& key : kHostKeys)
    if (key.keycode == keycode && (!key.shift || shift)) return key.name;
  // SDL key codes for 0 to 9 and a to z are contiguous character codes, so subtraction indexes the
  // name tables. Shift-a still yields "a".
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return kDigits[keycode - SDLK_0];
  if (keycode >= SDLK_a && keycode <= SDLK_z) return kLetters[keycode - SDLK_a];
  return nullptr;
}
