// The window messages between the application manager (Vostel_AMS) and the
// VM program (Vostel_VM), and the names the trace prints for them.
//
// Every id is WM_USER (0x400) based and lives in kVmMessages, the one table
// of the protocol: its order is the search order of the names, its ids are
// strictly ascending (checked at compile time). Entries with a null name
// are ids of the protocol that the name table does not print by name
// (they print as decimal numbers, like any unknown id).
//
// A MIDlet is named by one word: suite id in bits 0-15, MIDlet index in
// bits 16-31 (VmMidletWord).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/core/windows_types.h"

enum VmMessage : uint32_t {
  AMS_COMMANDLINE = 0x464,
  AMS_LIST_BEGIN = 0x465,
  AMS_LIST_RUN_MIDLET = 0x466,
  AMS_LIST_EXIT = 0x467,
  AMS_INST_COMPLETE = 0x468,
  AMS_ANIMATION = 0x469,
  AMS_LOAD_VM_RESULT = 0x46a,
  AMS_CMD_SHOW_RESUME_DIALOG = 0x46b,
  VM_CMD_POST_RESUME_DIALOG = 0x46c,
  AMS_CMD_GET_RESUME_TEXT = 0x46d,
  VM_NOTIFY_CREATE_VM_PROCESS = 0x496,
  VM_CMD_KILL_VM_PROCESS = 0x497,
  VM_NOTIFY_KILL_VM_PROCESS = 0x498,
  VM_CMD_START_MIDLET = 0x499,
  VM_NOTIFY_START_MIDLET = 0x49a,
  VM_CMD_SUSPEND_MIDLET = 0x49b,
  VM_NOTIFY_SUSPEND_MIDLET = 0x49c,
  VM_CMD_RESUME_MIDLET = 0x49d,
  VM_NOTIFY_RESUME_MIDLET = 0x49e,
  VM_CMD_STOP_MIDLET = 0x49f,
  VM_NOTIFY_STOP_MIDLET = 0x4a0,
  VM_CMD_GET_STATE = 0x4a1,
  VM_NOTIFY_GET_STATE = 0x4a2,
  VM_CMD_SET_AMS_WINDOW = 0x4a3,
  VM_COMMANDLINE = 0x4a4,
  VM_SOFTKEYS = 0x4a5,
  VM_SET_FULL_SCREEN_MODE = 0x4a6,
  VM_CMD_ASK_RESUME = 0x4a7,
};

struct VmMessageEntry {
  uint32_t id;
  const char16_t* name;  // null: printed as a number
};

inline constexpr VmMessageEntry kVmMessages[] = {
    {AMS_COMMANDLINE, u"AMS_COMMANDLINE"},
    {AMS_LIST_BEGIN, u"AMS_LIST_BEGIN"},
    {AMS_LIST_RUN_MIDLET, u"AMS_LIST_RUN_MIDLET"},
    {AMS_LIST_EXIT, u"AMS_LIST_EXIT"},
    {AMS_INST_COMPLETE, u"AMS_INST_COMPLETE"},
    {AMS_ANIMATION, u"AMS_ANIMATION"},
    {AMS_LOAD_VM_RESULT, nullptr},
    {AMS_CMD_SHOW_RESUME_DIALOG, u"AMS_CMD_SHOW_RESUME_DIALOG"},
    {VM_CMD_POST_RESUME_DIALOG, u"VM_CMD_POST_RESUME_DIALOG"},
    {AMS_CMD_GET_RESUME_TEXT, nullptr},
    {VM_NOTIFY_CREATE_VM_PROCESS, u"VM_NOTIFY_CREATE_VM_PROCESS"},
    {VM_CMD_KILL_VM_PROCESS, u"VM_CMD_KILL_VM_PROCESS"},
    {VM_NOTIFY_KILL_VM_PROCESS, u"VM_NOTIFY_KILL_VM_PROCESS"},
    {VM_CMD_START_MIDLET, u"VM_CMD_START_MIDLET"},
    {VM_NOTIFY_START_MIDLET, u"VM_NOTIFY_START_MIDLET"},
    {VM_CMD_SUSPEND_MIDLET, u"VM_CMD_SUSPEND_MIDLET"},
    {VM_NOTIFY_SUSPEND_MIDLET, u"VM_NOTIFY_SUSPEND_MIDLET"},
    {VM_CMD_RESUME_MIDLET, u"VM_CMD_RESUME_MIDLET"},
    {VM_NOTIFY_RESUME_MIDLET, u"VM_NOTIFY_RESUME_MIDLET"},
    {VM_CMD_STOP_MIDLET, u"VM_CMD_STOP_MIDLET"},
    {VM_NOTIFY_STOP_MIDLET, u"VM_NOTIFY_STOP_MIDLET"},
    {VM_CMD_GET_STATE, u"VM_CMD_GET_STATE"},
    {VM_NOTIFY_GET_STATE, u"VM_NOTIFY_GET_STATE"},
    {VM_CMD_SET_AMS_WINDOW, u"VM_CMD_SET_AMS_WINDOW"},
    {VM_COMMANDLINE, u"VM_COMMANDLINE"},
    {VM_SOFTKEYS, u"VM_SOFTKEYS"},
    {VM_SET_FULL_SCREEN_MODE, u"VM_SET_FULL_SCREEN_MODE"},
    {VM_CMD_ASK_RESUME, nullptr},
};

namespace vm_messages_detail {
constexpr bool ascending() {
  for (size_t i = 1; i < sizeof kVmMessages / sizeof kVmMessages[0]; ++i)
    if (kVmMessages[i - 1].id >= kVmMessages[i].id) return false;
  return true;
}
constexpr size_t namedCount() {
  size_t n = 0;
  for (const VmMessageEntry& e : kVmMessages)
    if (e.name != nullptr) ++n;
  return n;
}
}  // namespace vm_messages_detail
static_assert(vm_messages_detail::ascending(), "message ids must ascend");
static_assert(vm_messages_detail::namedCount() == 25, "the name table holds 25 ids");

// The text of WM_COPYDATA that carries the resume question (AMS -> VM).
inline constexpr uintptr_t kVmCopyDataResumeText = 1;
// The application manager's string id of the resume question.
inline constexpr uint32_t kAmsResumeTextId = 1211;

// Room for the decimal text of an unnamed id.
struct VmMessageNameBuffer {
  char16_t text[12];
};

// The id's name, or its decimal number written into `buffer` (whose text
// lives as long as the buffer).
const char16_t* VmMessageGetName(uint32_t id, VmMessageNameBuffer* buffer);

inline constexpr uint32_t VmMidletWord(uint32_t suite, uint32_t midlet) {
  return midlet << 16 | (suite & 0xffff);
}
