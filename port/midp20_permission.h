// The permissions of the running suite: how many its protection domain
// has, their names, their state words, the interaction modes a user may
// choose, the texts of the confirmation questions, and the change of a
// setting with its mutually exclusive settings, written back into the
// suite's .mss.
//
// The port works on the policy loaded by the host (ojms_loadDomain) and on
// one in-memory array of state words, one per permission of the domain:
//
//   state word: | ... | 0x200 user-settable | 0x100 allowed | 0x20 0x10 | mode |
//                                                             flags       1 blanket
//                                                                         2 session
//                                                                         4 oneshot
//                                                                         8 no
//
// A conflict record is kept from the JkMidp20PermissionSetState that
// answers 2 (the user must choose) to the JkMidp20PermissionSetExclusiveChoice
// that resolves it; without one, the choice and the alert texts answer -1.
//
// Invariants: states that cannot be loaded (no policy, an unreadable .mss)
// leave the count 0, so every permission is denied; a text is never
// written past its buffer (names, titles and alert texts must be below
// kJkMidp20PermissionTextUnits units, a message below the capacity the
// caller gives). Every function answers -1 on failure. Only the VM thread
// calls them, the host before and after the VM runs.
//
// The x86-64 port implements them over the storage's policy; the armel test
// port answers as a device without a policy (count 0, all denied).
#pragma once

#include <cstdint>

// Units of the buffer of a name, a title or an alert text.
constexpr int32_t kJkMidp20PermissionTextUnits = 256;
// Arguments of a message, at most.
constexpr int32_t kJkMidp20PermissionMessageArguments = 10;

// State word bits.
constexpr uint32_t kJkMidp20PermissionModeMask = 0xF;
constexpr uint32_t kJkMidp20PermissionBlanket = 1;
constexpr uint32_t kJkMidp20PermissionSession = 2;
constexpr uint32_t kJkMidp20PermissionOneshot = 4;
constexpr uint32_t kJkMidp20PermissionNo = 8;
constexpr uint32_t kJkMidp20PermissionKept = 0x10;
constexpr uint32_t kJkMidp20PermissionAllowed = 0x100;
constexpr uint32_t kJkMidp20PermissionUser = 0x200;

// Answers of JkMidp20PermissionSetState.
constexpr int32_t kJkMidp20PermissionDone = 0;
constexpr int32_t kJkMidp20PermissionDoneWithConflict = 1;
constexpr int32_t kJkMidp20PermissionMustChoose = 2;

int32_t JkMidp20PermissionInitStates();
int32_t JkMidp20PermissionFiniStates();
int32_t JkMidp20PermissionGetNumPermissions();
// The name into buffer (kJkMidp20PermissionTextUnits units): its length.
int32_t JkMidp20PermissionGetPermissionName(int32_t index, uint16_t* buffer);
int32_t JkMidp20PermissionGetState(int32_t index);
int32_t JkMidp20PermissionGetInteractionModes(int32_t index);
int32_t JkMidp20PermissionBeginModifyStates();
// Writes the states into the bound suite's .mss: -1 when it cannot (the
// install lock held elsewhere, the suite gone or replaced); the states
// in memory stay.
int32_t JkMidp20PermissionEndModifyStates();
int32_t JkMidp20PermissionSetState(int32_t index, int32_t state);
int32_t JkMidp20PermissionGetTitle(int32_t index, uint16_t* buffer);
// The group's message with "%d" replaced by the d-th of the NUL-separated
// arguments: its length in units. A null buffer only counts; a message
// longer than capacity answers -1 and writes nothing.
int32_t JkMidp20PermissionGetMessage(int32_t index, const uint16_t* arguments, int32_t argumentUnits,
                                     uint16_t* buffer, int32_t capacity);
int32_t JkMidp20PermissionGetAlertTitle(uint16_t* buffer);
int32_t JkMidp20PermissionGetAlertMessage(uint16_t* buffer);
// The two choices (kJkMidp20PermissionTextUnits units each) and their
// lengths: 1.
int32_t JkMidp20PermissionGetExclusiveChoices(uint16_t* first, int32_t* firstUnits, uint16_t* second,
                                              int32_t* secondUnits);
int32_t JkMidp20PermissionSetExclusiveChoice(int32_t choice);

// Set while the VM runs a compatibility-test suite: permission 0 then
// reads as allowed.
void JkMidp20PermissionSetCompatibilityTest(int32_t on);
