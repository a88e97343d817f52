// The permissions of the running suite over the loaded policy (see
// port/midp20_permission.h).
#include "port/midp20_permission.h"

#include <cstddef>
#include <vector>

#include "storage/policy.h"
#include "vm/services/text/utf.h"

namespace {

// Caps both the per-permission state array and the group member list. A domain or group with more
// permissions is refused rather than truncated.
constexpr int32_t kMaxPermissions = 256;
// The bits a new group state replaces: user-settable 0x200, allowed 0x100, flags 0x30 and mode
// 0xF.
constexpr uint32_t kGroupClear = 0x33F;
// The part of a requested state used to look up a mode rule: the user-settable bit and the mode.
constexpr uint32_t kModeRuleMask = 0x20F;
constexpr uint32_t kFlagBits = 0x30;
constexpr uint32_t kModeAndFlags = 0x3F;

// The pending conflict: the requested group and mode, the conflicting
// group and its mode, and the exclusive rule found for them.
struct Conflict {
  // True from a SetState that answers 2 until SetExclusiveChoice, another SetState, InitStates or
  // FiniStates clears it.
  bool pending;
  uint32_t group;
  uint32_t mode;
  uint32_t otherGroup;
  uint32_t otherMode;
  // Filled by ojms_findExclusiveRule. Its alert texts, choice texts and forced mode serve the
  // later calls.
  OjmsExclusiveRule rule;
};

// State words indexed by permission; only the entries below gCount are meaningful.
uint32_t gStates[kMaxPermissions];
// Zero whenever the states are not loaded, which makes every index invalid so every per-index
// query answers -1.
int32_t gCount = 0;
int32_t gCompatibilityTest = 0;
Conflict gConflict = {};

bool validIndex(int32_t index) { return index >= 0 && index < gCount; }

// Text t of the policy in UTF-16 (without its NUL): false when it is
// missing.
bool policyText(uint32_t t, std::vector<uint16_t>* units) {
  const char* text = nullptr;
  int32_t length = 0;
  // The policy's length counts the trailing NUL. A length below 1 therefore means no text, and
  // length − 1 bytes are converted.
  if (ojms_getPermissionText(static_cast<int32_t>(t), &text, &length) != 0 || length < 1) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  // Conversion runs twice: first for the unit count, then into a vector of that size. A zero count
  // skips the second step and yields an empty text.
  const int32_t count = vsUtf_utf8ToUtf16Length(bytes, length - 1);
  if (count < 0) return false;
  units->assign(static_cast<size_t>(count), 0);
  int32_t written = 0;
  if (count > 0 && vsUtf_utf8ToUtf16(bytes, length - 1, units->data(), count, &written, nullptr, 0) < 0)
    return false;
  units->resize(static_cast<size_t>(written));
  return true;
}

// Text t into a buffer of kJkMidp20PermissionTextUnits units: its length,
// or -1 when it is missing or does not fit below that size.
int32_t shortText(uint32_t t, uint16_t* buffer) {
  std::vector<uint16_t> units;
  // 255 units is the longest text accepted; 256 or more answers -1 and leaves the buffer
  // untouched. No NUL is written after the text.
  if (buffer == nullptr || !policyText(t, &units) || units.size() >= kJkMidp20PermissionTextUnits) return -1;
  for (size_t i = 0; i < units.size(); ++i) buffer[i] = units[i];
  return static_cast<int32_t>(units.size());
}

int32_t groupOf(int32_t permission) {
  OjmsPolicyInfo info{};
  if (ojms_getPermissionInfo(permission, &info, OJMS_POLICY_GROUP) != 0) return -1;
  return static_cast<int32_t>(info.group);
}

// The first permission (in index order) of the group, or -1.
int32_t firstOfGroup(uint32_t group) {
  // Makes one policy query per index, so each call costs up to gCount lookups.
  for (int32_t q = 0; q < gCount; ++q) {
    if (groupOf(q) == static_cast<int32_t>(group)) return q;
  }
  return -1;
}

// Every permission of the group gets (state & ~clear) | set: the new state
// of its first permission, or -1.
int64_t setGroupState(uint32_t group, uint32_t clear, uint32_t set) {
  // For example, a member at 0x104 with clear 0xF and set 0x2 becomes 0x102. The answer is 64 bits
  // wide so that every 32-bit state stays apart from -1.
  OjmsPolicyInfo info{};
  int32_t members[kMaxPermissions];
  // The count is checked against the local array before the members are fetched into it.
  if (ojms_getGroupInfo(static_cast<int32_t>(group), &info, OJMS_POLICY_COUNT) != 0 ||
      info.permissionCount > kMaxPermissions ||
      ojms_getGroupPermissions(static_cast<int32_t>(group), members) != 0) {
    return -1;
  }
  for (uint32_t i = 0; i < info.permissionCount; ++i) {
    // Members outside the loaded range are skipped. The others are updated even when the answer
    // below is -1.
    if (validIndex(members[i])) gStates[members[i]] = (gStates[members[i]] & ~clear) | set;
  }
  if (info.permissionCount == 0 || !validIndex(members[0])) return -1;
  return gStates[members[0]];
}

// The arguments of a message: up to ten, split at NUL characters.
struct Argument {
  const uint16_t* units;
  int32_t count;
};

// For example, "ab\0cd" over 5 units gives "ab" and "cd". A trailing NUL adds no empty argument,
// while a leading one gives an empty first argument. At most ten arguments are taken and the rest
// are ignored.
int32_t splitArguments(const uint16_t* arguments, int32_t units, Argument* out) {
  if (arguments == nullptr || units <= 0) return 0;
  int32_t n = 0;
  int32_t start = 0;
  for (int32_t i = 0; i <= units && n < kJkMidp20PermissionMessageArguments; ++i) {
    if (i == units || arguments[i] == 0) {
      out[n++] = Argument{arguments + start, i - start};
      start = i + 1;
      if (start >= units) break;
    }
  }
  return n;
}

}  // namespace

int32_t JkMidp20PermissionInitStates() {
  // The count and the conflict are reset first, so any failure below leaves zero permissions
  // loaded.
  gCount = 0;
  gConflict.pending = false;
  const int32_t count = ojms_getDomainPermissionCount();
  // More than 256 permissions would not fit in gStates.
  if (count < 0 || count > kMaxPermissions) return -1;
  // With no permissions, the settings are not read at all.
  if (count > 0 && ojms_getGroupSettings(gStates) != 0) return -1;
  gCount = count;
  return 0;
}

int32_t JkMidp20PermissionFiniStates() {
  gCount = 0;
  gConflict.pending = false;
  return 0;
}

int32_t JkMidp20PermissionGetNumPermissions() { return gCount; }

int32_t JkMidp20PermissionGetPermissionName(int32_t index, uint16_t* buffer) {
  OjmsPolicyInfo info{};
  if (!validIndex(index) || ojms_getPermissionInfo(index, &info, OJMS_POLICY_NAME) != 0) return -1;
  return shortText(info.nameText, buffer);
}

int32_t JkMidp20PermissionGetState(int32_t index) {
  if (!validIndex(index)) return -1;
  // During a compatibility test, index 0 reads as allowed with no mode bits, whatever its stored
  // word.
  if (gCompatibilityTest != 0 && index == 0) return static_cast<int32_t>(kJkMidp20PermissionAllowed);
  return static_cast<int32_t>(gStates[index]);
}

int32_t JkMidp20PermissionGetInteractionModes(int32_t index) {
  OjmsPolicyInfo info{};
  if (!validIndex(index) || ojms_getPermissionInfo(index, &info, OJMS_POLICY_MODES) != 0) return -1;
  return static_cast<int32_t>(info.allowedModes);
}

int32_t JkMidp20PermissionBeginModifyStates() {
  // Reloads the states from the policy, dropping unsaved changes. A failed load leaves the count
  // at zero, yet this still answers 0.
  JkMidp20PermissionInitStates();
  return 0;
}

int32_t JkMidp20PermissionEndModifyStates() {
  // Nothing is loaded, so there is nothing to write.
  if (gCount == 0) return -1;
  return ojms_setGroupSettings(gStates) == 0 ? 0 : -1;
}

int32_t JkMidp20PermissionSetState(int32_t index, int32_t state) {
  // Every call drops an unanswered conflict, so a choice is accepted only right after the SetState
  // that asked for it.
  gConflict.pending = false;
  if (!validIndex(index)) return -1;
  const int32_t group = groupOf(index);
  const int32_t groups = ojms_getGroupCount();
  if (group < 0 || group >= groups) return -1;
  const auto s = static_cast<uint32_t>(state);
  Conflict record = {false, static_cast<uint32_t>(group), s & kJkMidp20PermissionModeMask, 0, 0, {}};
  bool ruleFound = false;
  // Groups are tried in number order. Each try compares the requested mode with the current mode
  // of the other group's first member, and the first matching rule wins. Groups with no member in
  // the domain, and the permission's own group, are skipped.
  for (int32_t h = 0; h < groups && !ruleFound; ++h) {
    const int32_t q = firstOfGroup(static_cast<uint32_t>(h));
    if (q < 0 || h == group) continue;
    record.otherGroup = static_cast<uint32_t>(h);
    record.otherMode = gStates[q] & kJkMidp20PermissionModeMask;
    record.rule =
        OjmsExclusiveRule{record.group, record.mode, record.otherGroup, record.otherMode, 0, 0, 0, 0, 0, 0};
    ruleFound = ojms_findExclusiveRule(&record.rule) == 0;
  }
  int32_t answer = kJkMidp20PermissionDone;
  if (ruleFound) {
    // A rule that makes the user choose changes nothing yet: the record is kept and 2 is returned.
    // Other rule kinds still apply the state and answer 1.
    if (record.rule.kind == static_cast<uint32_t>(kJkMidp20PermissionMustChoose)) {
      record.pending = true;
      gConflict = record;
      return kJkMidp20PermissionMustChoose;
    }
    answer = kJkMidp20PermissionDoneWithConflict;
  }
  // A mode rule found for this group, with the requested user bit and mode, sets the state of its
  // target group.
  OjmsModeRule modeRule{static_cast<uint32_t>(group), s & kModeRuleMask, 0, 0};
  if (ojms_findModeRule(&modeRule) == 0) {
    // For example, s = 0x112 carries flag 0x10, so only the target's mode is replaced and its
    // flags stay. With s = 0x102 both mode and flags are replaced.
    const uint32_t clear = (s & kFlagBits) != 0 ? kJkMidp20PermissionModeMask : kModeAndFlags;
    if (setGroupState(modeRule.targetGroup, clear, modeRule.targetState) < 0) return -1;
  }
  // The group's own state is set last. Bits of s outside 0x33F are or-ed in as well.
  if (setGroupState(static_cast<uint32_t>(group), kGroupClear, s) < 0) return -1;
  return answer;
}

int32_t JkMidp20PermissionGetTitle(int32_t index, uint16_t* buffer) {
  OjmsPolicyInfo info{};
  if (!validIndex(index) || ojms_getPermissionInfo(index, &info, OJMS_POLICY_TEXTS) != 0) return -1;
  return shortText(info.titleText, buffer);
}

int32_t JkMidp20PermissionGetMessage(int32_t index, const uint16_t* arguments, int32_t argumentUnits,
                                     uint16_t* buffer, int32_t capacity) {
  OjmsPolicyInfo info{};
  std::vector<uint16_t> text;
  if (!validIndex(index) || ojms_getPermissionInfo(index, &info, OJMS_POLICY_TEXTS) != 0 ||
      !policyText(info.messageText, &text)) {
    return -1;
  }
  Argument args[kJkMidp20PermissionMessageArguments];
  const int32_t n = splitArguments(arguments, argumentUnits, args);
  // The first pass counts, the second writes once the length is known to fit.
  int64_t length = 0;
  // For example, the text "Use %0 on %1" with arguments "net\0file" gives "Use net on file", 15
  // units long.
  for (int pass = 0; pass < 2; ++pass) {
    // The write pass is skipped when the buffer is null or the length is over capacity. A length
    // equal to capacity is written.
    if (pass == 1 && (buffer == nullptr || length > capacity)) break;
    int64_t at = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') {
        if (pass == 1) buffer[at] = text[i];
        ++at;
        continue;
      }
      // A lone '%' at the end of the text ends the output.
      if (i + 1 >= text.size()) break;
      const uint16_t next = text[++i];
      // Only a single digit below the argument count is replaced. A '%' followed by anything else,
      // or by a digit with no matching argument, drops both characters.
      if (next >= '0' && next <= '9' && next - '0' < n) {
        const Argument& a = args[next - '0'];
        for (int32_t k = 0; k < a.count; ++k) {
          if (pass == 1) buffer[at] = a.units[k];
          ++at;
        }
      }
    }
    length = at;
  }
  // A null buffer answers the full length even when it is past capacity. No NUL is written after
  // the message.
  if (length > capacity && buffer != nullptr) return -1;
  return length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

int32_t JkMidp20PermissionGetAlertTitle(uint16_t* buffer) {
  // The texts come from the rule kept by the SetState that answered 2.
  return gConflict.pending ? shortText(gConflict.rule.titleText, buffer) : -1;
}

int32_t JkMidp20PermissionGetAlertMessage(uint16_t* buffer) {
  return gConflict.pending ? shortText(gConflict.rule.messageText, buffer) : -1;
}

int32_t JkMidp20PermissionGetExclusiveChoices(uint16_t* first, int32_t* firstUnits, uint16_t* second,
                                              int32_t* secondUnits) {
  if (!gConflict.pending || firstUnits == nullptr || secondUnits == nullptr) return -1;
  // Both texts must fit. The first may already be written when the second fails.
  const int32_t a = shortText(gConflict.rule.choice1Text, first);
  const int32_t b = shortText(gConflict.rule.choice2Text, second);
  if (a < 0 || b < 0) return -1;
  *firstUnits = a;
  *secondUnits = b;
  return 1;
}

int32_t JkMidp20PermissionSetExclusiveChoice(int32_t choice) {
  if (!gConflict.pending || (choice != 0 && choice != 1)) return -1;
  // The conflict is copied and cleared before acting, so the SetState call at the end starts with
  // no pending conflict.
  const Conflict c = gConflict;
  gConflict.pending = false;
  const uint32_t forced = c.rule.forcedMode;
  int64_t produced = 0;
  // Choice 0 puts the rule's forced mode on the requested group and keeps its flags. Choice 1
  // keeps the requested mode on that group with flag 0x10 set, and puts the forced mode on the
  // other group.
  if (choice == 0) {
    produced = setGroupState(c.group, kJkMidp20PermissionModeMask, forced);
  } else {
    produced = setGroupState(c.group, kModeAndFlags, c.mode | kJkMidp20PermissionKept);
    if (produced >= 0 && setGroupState(c.otherGroup, kJkMidp20PermissionModeMask, forced) < 0) return -1;
  }
  const int32_t first = firstOfGroup(c.group);
  if (produced < 0 || first < 0) return -1;
  // The produced state runs through SetState again, so mode rules apply and a further rule can
  // answer 2 once more. Its answer becomes this function's result.
  return JkMidp20PermissionSetState(first, static_cast<int32_t>(produced));
}

// Any non-zero on is stored as 1.
void JkMidp20PermissionSetCompatibilityTest(int32_t on) { gCompatibilityTest = on != 0 ? 1 : 0; }
