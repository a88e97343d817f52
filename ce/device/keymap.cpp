// Device keys and key SPECs (see keymap.h).
#include "ce/device/keymap.h"

#include "ce/user/message.h"
#include "ce/user/screen.h"

namespace {

struct NamedKey {
  const char* name;
  uint32_t vk;
};

// Searched in order by vsCeKeys_lookup after the digit, letter and vk: forms; home maps to
// kKeyHome, which no vk: form yields because vk:0x00 is refused.
constexpr NamedKey kNamedKeys[] = {
    {"star", VK_F8},   {"pound", VK_F9},  {"up", VK_UP},      {"down", VK_DOWN},   {"left", VK_LEFT},
    {"right", VK_RIGHT}, {"enter", VK_RETURN}, {"back", VK_ESCAPE}, {"soft1", VK_F1}, {"soft2", VK_F2},
    {"talk", VK_F3},   {"home", kKeyHome},
};

constexpr uint32_t kMaxHold = 100;
// Indexed by PointerSpec::action, so this order gives 0 tap, 1 down, 2 up, 3 move.
constexpr const char* kPointerActions[] = {"tap", "down", "up", "move"};

// Accepts one to four decimal digits without a leading zero (a lone 0 passes) and requires the
// value below limit: with limit 240, 239 passes and 240 fails.
bool coordinate(const std::string& text, int limit, uint32_t* value) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
      (text.size() > 1 && text[0] == '0'))
    return false;
  *value = static_cast<uint32_t>(std::stoul(text));
  return *value < static_cast<uint32_t>(limit);
}

// Uppercase only: a lowercase digit such as 'a' fails, so vk:0x4a is no key.
bool hexDigit(char c, uint32_t* value) {
  if (c >= '0' && c <= '9')
    *value = static_cast<uint32_t>(c - '0');
  else if (c >= 'A' && c <= 'F')
    *value = static_cast<uint32_t>(c - 'A' + 10);
  else
    return false;
  return true;
}

}  // namespace

bool vsCeKeys_lookup(const std::string& name, uint32_t* vk) {
  // Digit and letter keys use their ASCII code as virtual key: 'a' gives 0x41, the same key as
  // vk:0x41.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    *vk = static_cast<uint32_t>(name[0]);
    return true;
  }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    *vk = static_cast<uint32_t>(name[0] - 'a' + 'A');
    return true;
  }
  uint32_t high, low;
  if (name.size() == 7 && name.compare(0, 5, "vk:0x") == 0 && hexDigit(name[5], &high) && hexDigit(name[6], &low)) {
    *vk = high << 4 | low;
    // 00 and FF are refused here, so no vk: form yields kKeyHome.
    return *vk != 0 && *vk != 0xFF;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (name == key.name) {
      *vk = key.vk;
      return true;
    }
  }
  return false;
}

bool vsCeKeys_parse(const std::string& text, KeySpec* spec, const char** fault) {
  const char* unused = nullptr;
  // When fault is null the messages go to a local, so each failure can set why without a check.
  const char*& why = fault != nullptr ? *fault : unused;
  // A vk: name holds its own colon, so the search starts after it: in vk:0x41:up the mode colon is
  // the second one.
  const size_t colon = text.find(':', text.compare(0, 3, "vk:") == 0 ? 3 : 0);
  spec->name = text.substr(0, colon);
  // Reset so hold=N accumulates from zero and every other mode leaves count 0.
  spec->count = 0;
  if (!vsCeKeys_lookup(spec->name, &spec->vk)) {
    why = "no such key";
    return false;
  }
  if (colon == std::string::npos) {
    spec->mode = KeySpec::Tap;
    return true;
  }
  const std::string mode = text.substr(colon + 1);
  // Any suffix after home fails here, before the mode is read.
  if (spec->vk == kKeyHome) {
    why = "home takes no :down, :up or :hold=N";
    return false;
  }
  if (mode == "down" || mode == "up") {
    spec->mode = mode == "down" ? KeySpec::Down : KeySpec::Up;
    return true;
  }
  if (mode.compare(0, 5, "hold=") != 0) {
    why = "the mode is down, up or hold=N";
    return false;
  }
  // Accepts one to three digits after hold= with no leading zero; hold=100 passes, hold=0 and
  // hold=0100 fail.
  bool count = mode.size() >= 6 && mode.size() <= 8 && mode[5] != '0';
  for (size_t i = 5; count && i < mode.size(); ++i) {
    count = mode[i] >= '0' && mode[i] <= '9';
    spec->count = spec->count * 10 + static_cast<uint32_t>(mode[i] - '0');
  }
  if (!count || spec->count > kMaxHold) {
    why = "N of hold=N counts the key-downs: 1 to 100";
    return false;
  }
  spec->mode = KeySpec::Hold;
  return true;
}

// Tap prints the bare name, and name keeps the text before the mode colon, so an accepted SPEC
// prints back as typed.
std::string vsCeKeys_format(const KeySpec& spec) {
  switch (spec.mode) {
    case KeySpec::Down:
      return spec.name + ":down";
    case KeySpec::Up:
      return spec.name + ":up";
    case KeySpec::Hold:
      return spec.name + ":hold=" + std::to_string(spec.count);
    default:
      return spec.name;
  }
}

// For hold=3: a down, two repeat downs and an up, so N key-downs in all.
std::vector<KeyEvent> vsCeKeys_events(const KeySpec& spec) {
  const KeyEvent down{spec.vk, false, 1};
  const KeyEvent up{spec.vk, true, 1 | kKeyRepeatBit | kKeyUpBit};
  if (spec.vk == kKeyHome)
    return {down};
  switch (spec.mode) {
    case KeySpec::Down:
      return {down};
    case KeySpec::Up:
      return {up};
    case KeySpec::Hold: {
      std::vector<KeyEvent> events{down};
      for (uint32_t i = 1; i < spec.count; ++i)
        events.push_back(KeyEvent{spec.vk, false, 1 | kKeyRepeatBit});
      events.push_back(up);
      return events;
    }
    default:
      return {down, up};
  }
}

bool vsCeKeys_parsePointer(const std::vector<std::string>& words, PointerSpec* spec) {
  if (words.size() < 2 || words.size() > 3 || !coordinate(words[0], kScreenWidth, &spec->x) ||
      !coordinate(words[1], kScreenHeight, &spec->y))
    return false;
  spec->action = 0;
  spec->actionGiven = words.size() == 3;
  if (!spec->actionGiven)
    return true;
  // Leaves action at 4 when the word is no action, which fails.
  while (spec->action < 4 && words[2] != kPointerActions[spec->action])
    ++spec->action;
  return spec->action < 4;
}

std::string vsCeKeys_formatPointer(const PointerSpec& spec) {
  std::string text = std::to_string(spec.x) + " " + std::to_string(spec.y);
  return spec.actionGiven ? text + " " + kPointerActions[spec.action] : text;
}
