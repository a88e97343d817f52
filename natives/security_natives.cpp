// Natives of the security classes (see security_natives.h).
#include "natives/security_natives.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "port/jk_video.h"
#include "port/midp20_permission.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/interp/method_helpers.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/symbols.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/midlet_natives.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/threads/thread_record.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/memory/memory_service.h"
#include "vm/services/memory/trace_log.h"

namespace {

constexpr char kOutOfMemoryClass[] = "java/lang/OutOfMemoryError";
constexpr char kSecurityClass[] = "java/lang/SecurityException";
constexpr char kMidletClass[] = "javax/microedition/midlet/MIDlet";

// Both prefixes end in '/', so builtIn only passes packages strictly below these roots: the class
// "com/vostel/util/Secure" has the package "com/vostel/util" and passes, while a class directly in
// "com/vostel" has the 10-unit package "com/vostel", which is shorter than the 11-unit prefix and
// does not pass.
constexpr const char* kTrustedPrefixes[] = {"com/vostel/", "jp/co/orvex/cldc/"};

// Application states and request bits of the VM state mask.
constexpr int32_t kAppStarted = 1;
constexpr int32_t kAppStates = 2 | 4 | 8;
constexpr int32_t kRequestBits = kVsStateMaskTerminate;

// The status abort() hands to vsNativeMethod_exit.
constexpr int32_t kAbortStatus = -127;
// The number of words in the record that callNativeRoutine builds and hands to the routine.
constexpr int32_t kRoutineWords = 8;

// MIDlet's lifecycle wrappers and what getLifecycleCall answers for them.
constexpr struct {
  const char* name;
  int32_t answer;
} kLifecycleCalls[] = {{"startAppWrap", 2}, {"pauseAppWrap", 3}, {"destroyAppWrap", 4}};

// --- the package check

struct Package {
  const char* units;  // slash form, not terminated; null: no package
  int32_t length;
};

// Finds the last '/' in the caller's class name and returns everything before it. For "a/b/C" that
// is {"a/b", 3}. A null name, or a name with no '/', gives {nullptr, 0}, which every check treats
// as a failure.
Package callerPackage() {
  int32_t length = 0;
  const char* name = vsNativeMethod_getCallerClassName(&length);
  int32_t slash = -1;
  for (int32_t i = 0; name != nullptr && i < length; ++i) {
    if (name[i] == '/') slash = i;
  }
  if (slash < 0) return {nullptr, 0};
  return {name, slash};
}

// Compares only the first strlen(prefix) units, and only when the package is at least that long,
// so memcmp never reads past the package.
bool builtIn(const Package& p) {
  for (const char* prefix : kTrustedPrefixes) {
    const auto n = static_cast<int32_t>(std::strlen(prefix));
    if (p.length >= n && std::memcmp(p.units, prefix, static_cast<size_t>(n)) == 0) return true;
  }
  return false;
}

// The package matches the dotted name, ending at a package boundary.
bool matches(const Package& p, const VmRef* name) {
  // An empty name (n == 0) and a name longer than the package are rejected before any unit is
  // read.
  const int32_t n = vsNativeMethod_getStringLength(name);
  if (n <= 0 || n > p.length) return false;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t c = 0;
    vsNativeMethod_getStringRegion(name, i, 1, &c);
    // Package units are bytes and the name's units are UTF-16, so '/' is compared as '.' and every
    // other byte as its unsigned value.
    const uint32_t expected = p.units[i] == '/' ? '.' : static_cast<uint8_t>(p.units[i]);
    if (c != expected) return false;
  }
  // Stops the match in the middle of a segment. For the package "com/foo/bar", the name "com.foo"
  // passes because units[7] is '/', but "com.fo" fails because units[6] is 'o'.
  return n == p.length || p.units[n] == '/';
}

void refuse(const Package& p) {
  if (p.units == nullptr) {
    vsTraceLog_warning("[com.vostel.util.Secure.checkPackage] (null)\n");
  } else {
    vsTraceLog_warning("[com.vostel.util.Secure.checkPackage] %.*s\n", p.length, p.units);
  }
  vsNativeMethod_throwException(kSecurityClass);
}

// The check with the names of a String (array false) or a String[] (true),
// 0 for none.
void checkPackage(VmRef names, bool array) {
  // The names reference is kept in a handle for the whole check, because the VM calls below could
  // otherwise lose track of it.
  VmHandle h;
  vsHandle_push(&h, names);
  const Package p = callerPackage();
  // Built-in packages pass without looking at the names. The names are only consulted when the
  // caller has a package and the reference is not null.
  bool passed = p.units != nullptr && builtIn(p);
  if (!passed && p.units != nullptr && h.object != 0) {
    if (!array) {
      passed = matches(p, &h.object);
    } else {
      // Stops at the first element that matches. Null elements count as non-matching and the loop
      // moves on.
      const int32_t count = vsNativeMethod_getObjectArrayLength(h.object);
      for (int32_t i = 0; i < count && !passed; ++i) {
        const VmRef element = vsNativeMethod_getObjectArrayElement(h.object, i);
        passed = element != 0 && matches(p, &element);
      }
    }
  }
  // The handle is closed before refuse, so no handle is left open when the SecurityException is
  // raised.
  vsHandle_close(&h);
  if (!passed) refuse(p);
}

// --- the permission port

[[noreturn]] void portFailed(const char* function) {
  // snprintf cuts function names that are too long to fit in 96 bytes, so the message is always
  // terminated.
  char message[96];
  std::snprintf(message, sizeof message, "%s() was failed", function);
  vsNativeMethod_fatalError(message);
}

// The port's answer, or the end of the VM when it is negative.
int32_t checked(int32_t result, const char* function) {
  // Any negative answer from the port ends the VM through portFailed. Zero and positive answers
  // are passed through unchanged.
  if (result < 0) portFailed(function);
  return result;
}

// Result: a String of the units, or OutOfMemoryError.
void returnString(const uint16_t* units, int32_t count) {
  // The new String is created directly in a handle, so it stays held until it has been set as the
  // return value.
  VmHandle h;
  vsHandle_pushEmpty(&h);
  vsNativeMethod_newStringInHandle(units, count, &h.object);
  if (h.object == 0) {
    vsNativeMethod_throwException(kOutOfMemoryClass);
  } else {
    vsNativeMethod_setReturnInt(static_cast<int32_t>(h.object));
  }
  vsHandle_close(&h);
}

// A port text of at most kJkMidp20PermissionTextUnits units as the result.
template <class Fill>
void returnShortText(Fill fill, const char* function) {
  // The result is null until a String is set, so if returnString throws OutOfMemoryError the
  // caller sees null.
  vsNativeMethod_setReturnInt(0);
  uint16_t units[kJkMidp20PermissionTextUnits];
  const int32_t count = checked(fill(units), function);
  returnString(units, count);
}

// The units of a String in a memory-service block (null for an empty one);
// false when the block cannot be had.
bool copyUnits(const VmRef* string, int32_t count, uint16_t** units) {
  *units = nullptr;
  // An empty String needs no block. The port then gets a null pointer with a count of 0.
  if (count == 0) return true;
  *units = static_cast<uint16_t*>(vsMemory_allocPointer(count * 2));
  if (*units == nullptr) return false;
  vsNativeMethod_getStringRegion(string, 0, count, *units);
  return true;
}

// Reads back the return word that the last setReturnInt stored in the current thread's record.
int32_t resultWord() {
  return static_cast<int32_t>(vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow);
}

}  // namespace

// The form without names only passes built-in packages.
extern "C" void Java_com_vostel_util_Secure_checkPackage__() { checkPackage(0, false); }

extern "C" void Java_com_vostel_util_Secure_checkPackage__Ljava_lang_String_2() {
  checkPackage(static_cast<VmRef>(vsNativeMethod_popInt()), false);
}

extern "C" void Java_com_vostel_util_Secure_checkPackage___3Ljava_lang_String_2() {
  checkPackage(static_cast<VmRef>(vsNativeMethod_popInt()), true);
}

// The argument comes off the operand stack. The port's answer becomes the int result, and a
// negative answer ends the VM.
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetState() {
  const int32_t index = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(checked(JkMidp20PermissionGetState(index), "JkMidp20PermissionGetState"));
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeSetState() {
  // Arguments are popped last-first, so state, the second Java argument, comes off before index.
  const int32_t state = vsNativeMethod_popInt();
  const int32_t index = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(
      checked(JkMidp20PermissionSetState(index, state), "JkMidp20PermissionSetState"));
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetInteractionModes() {
  const int32_t index = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(
      checked(JkMidp20PermissionGetInteractionModes(index), "JkMidp20PermissionGetInteractionModes"));
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetMessage() {
  // Null is the result on every path that throws.
  vsNativeMethod_setReturnInt(0);
  VmHandle arguments;
  vsHandle_pushEmpty(&arguments);
  // The String argument was pushed last, so it is popped before the index. It is held in a handle
  // while the port is called.
  arguments.object = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t index = vsNativeMethod_popInt();
  if (arguments.object == 0) {
    vsNativeMethod_throwException(kIllegalArgumentClass);
    vsHandle_close(&arguments);
    return;
  }
  const int32_t count = vsNativeMethod_getStringLength(&arguments.object);
  uint16_t* units = nullptr;
  if (!copyUnits(&arguments.object, count, &units)) {
    vsNativeMethod_throwException(kOutOfMemoryClass);
    vsHandle_close(&arguments);
    return;
  }
  // The message is measured first, then written into a block of its length.
  const int32_t length = JkMidp20PermissionGetMessage(index, units, count, nullptr, 0);
  if (length < 0) portFailed("JkMidp20PermissionGetMessage");
  // A zero-length message needs no block. In that case the second port call is skipped and
  // returnString builds an empty String.
  auto* message = length > 0 ? static_cast<uint16_t*>(vsMemory_allocPointer(length * 2)) : nullptr;
  if (length > 0 && message == nullptr) {
    vsNativeMethod_throwException(kOutOfMemoryClass);
  } else {
    const int32_t written =
        length > 0 ? JkMidp20PermissionGetMessage(index, units, count, message, length) : 0;
    // The second call must write exactly the measured length. Any other count ends the VM.
    if (written != length) portFailed("JkMidp20PermissionGetMessage");
    returnString(message, written);
  }
  // Both blocks are freed, and the handle is closed, on the success path and on the
  // OutOfMemoryError path alike.
  if (message != nullptr) vsMemory_freePointer(message);
  if (units != nullptr) vsMemory_freePointer(units);
  vsHandle_close(&arguments);
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetTitle() {
  const int32_t index = vsNativeMethod_popInt();
  returnShortText([index](uint16_t* u) { return JkMidp20PermissionGetTitle(index, u); },
                  "JkMidp20PermissionGetTitle");
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetAlertMessage() {
  returnShortText(JkMidp20PermissionGetAlertMessage, "JkMidp20PermissionGetAlertMessage");
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetAlertTitle() {
  returnShortText(JkMidp20PermissionGetAlertTitle, "JkMidp20PermissionGetAlertTitle");
}

// Pops the target array and holds it in a handle before any check.
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetExclusiveChoices() {
  VmHandle array;
  vsHandle_pushEmpty(&array);
  array.object = static_cast<VmRef>(vsNativeMethod_popInt());
  if (array.object == 0) {
    vsNativeMethod_throwException(kNullPointerClass);
    vsHandle_close(&array);
    return;
  }
  // Both choices need elements 0 and 1, so an array shorter than 2 is refused before the port is
  // asked.
  if (vsNativeMethod_getObjectArrayLength(array.object) < 2) {
    vsNativeMethod_throwException(kArrayIndexOutOfBoundsClass);
    vsHandle_close(&array);
    return;
  }
  uint16_t first[kJkMidp20PermissionTextUnits];
  uint16_t second[kJkMidp20PermissionTextUnits];
  int32_t firstUnits = 0;
  int32_t secondUnits = 0;
  checked(JkMidp20PermissionGetExclusiveChoices(first, &firstUnits, second, &secondUnits),
          "JkMidp20PermissionGetExclusiveChoices");
  VmHandle text;
  vsHandle_pushEmpty(&text);
  const struct {
    const uint16_t* units;
    int32_t count;
  } choices[] = {{first, firstUnits}, {second, secondUnits}};
  // A single handle holds each new String in turn. If the second allocation fails, element 0 has
  // already been stored when OutOfMemoryError is thrown.
  for (int32_t i = 0; i < 2; ++i) {
    vsNativeMethod_newStringInHandle(choices[i].units, choices[i].count, &text.object);
    if (text.object == 0) {
      vsNativeMethod_throwException(kOutOfMemoryClass);
      break;
    }
    vsNativeMethod_setObjectArrayElement(array.object, i, text.object);
  }
  vsHandle_close(&array);
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeSetExclusiveChoice() {
  const int32_t choice = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(
      checked(JkMidp20PermissionSetExclusiveChoice(choice), "JkMidp20PermissionSetExclusiveChoice"));
}

extern "C" void Java_com_vostel_security_DefaultPermission_nativeBeginModifyStates() {
  vsNativeMethod_setReturnInt(
      checked(JkMidp20PermissionBeginModifyStates(), "JkMidp20PermissionBeginModifyStates"));
}

// Unlike the other permission natives, a negative answer here does not end the VM. It is traced
// and reported as -1.
extern "C" void Java_com_vostel_security_DefaultPermission_nativeEndModifyStates() {
  const int32_t result = JkMidp20PermissionEndModifyStates();
  if (result < 0)
    vsTraceLog_warning("[permission] the settings could not be stored; they hold for this run\n");
  vsNativeMethod_setReturnInt(result < 0 ? -1 : result);
}

extern "C" void Java_com_vostel_security_PermissionFactory_nativeGetNumPermissions() {
  vsNativeMethod_setReturnInt(
      checked(JkMidp20PermissionGetNumPermissions(), "JkMidp20PermissionGetNumPermissions"));
}

extern "C" void Java_com_vostel_security_PermissionFactory_nativeGetPermissionName() {
  const int32_t index = vsNativeMethod_popInt();
  returnShortText([index](uint16_t* u) { return JkMidp20PermissionGetPermissionName(index, u); },
                  "JkMidp20PermissionGetPermissionName");
}

extern "C" void Java_com_vostel_security_PermissionFactory_nativeInitialize() {}

extern "C" void Java_com_vostel_security_SecurityManager_getImplClassName() {
  // The length excludes the terminating NUL, so the String has exactly the 47 characters of the
  // name.
  static const char kName[] = "com.vostel.security.midp20.SecurityManagerImpl";
  vsNativeMethod_setReturnInt(static_cast<int32_t>(
      vsNativeMethod_createStringUtf8(reinterpret_cast<const uint8_t*>(kName), sizeof kName - 1)));
}

extern "C" void Java_com_vostel_security_UserConfirmDialog_getImplClassName() {
  static const char kName[] = "com.vostel.security.midp20.UserConfirmDialogImpl";
  vsNativeMethod_setReturnInt(static_cast<int32_t>(
      vsNativeMethod_createStringUtf8(reinterpret_cast<const uint8_t*>(kName), sizeof kName - 1)));
}

extern "C" void Java_com_vostel_security_UserConfirmDialog_enterDialogMode() { AmEnterConfirmDialogMode(1); }

extern "C" void Java_com_vostel_security_UserConfirmDialog_leaveDialogMode() { AmLeaveConfirmDialogMode(); }

extern "C" void Java_com_vostel_security_UserConfirmDialog_isStateChangePending() {
  const int32_t known = vsNativeMethod_popInt();
  const int32_t mask = vsVmState_getMask();
  // Gives 1 only when at least one of bits 2, 4 or 8 is set and the request bits differ from the
  // caller's known value. With bit 2 set and the request bits equal to known, the answer is 0.
  vsNativeMethod_setReturnInt((mask & kAppStates) != 0 && (mask & kRequestBits) != known ? 1 : 0);
}

extern "C" void Java_com_vostel_security_UserConfirmDialog_getStateMask() {
  vsNativeMethod_setReturnInt(vsVmState_getMask());
}

extern "C" void Java_com_vostel_security_UserConfirmDialog_pauseOnRequest() {
  // Without the started bit the call does nothing.
  if ((vsVmState_getMask() & kAppStarted) != 0) vsVmState_setAppPaused(1);
}

extern "C" void Java_com_vostel_security_UserConfirmDialog_getLifecycleCall() {
  // Zero is the answer when the walk runs out of frames without finding a wrapper.
  vsNativeMethod_setReturnInt(0);
  // The walk starts at depth 2 and moves one frame deeper per pass, until getCallerClassNameAt
  // returns null.
  for (int32_t depth = 2;; ++depth) {
    int32_t length = 0;
    const char* holder = vsNativeMethod_getCallerClassNameAt(depth, &length);
    if (holder == nullptr) return;
    // The length is compared first, so a class name that merely begins with
    // "javax/microedition/midlet/MIDlet" is not taken as MIDlet.
    if (length != static_cast<int32_t>(sizeof kMidletClass - 1) ||
        std::memcmp(holder, kMidletClass, sizeof kMidletClass - 1) != 0) {
      continue;
    }
    const auto* name = vsRef_as<VmSymbol>(vsMethod_name(vsNativeMethod_javaFrameMethod(depth)));
    // A MIDlet frame whose method is none of the three wrappers does not end the walk. The search
    // goes on to deeper frames.
    for (const auto& call : kLifecycleCalls) {
      if (vsSymbol_equalsBytes(name, reinterpret_cast<const uint8_t*>(call.name),
                               static_cast<uint32_t>(std::strlen(call.name)))) {
        vsNativeMethod_setReturnInt(call.answer);
        return;
      }
    }
  }
}

extern "C" void Java_com_vostel_security_UserConfirmDialog_interrupted() {
  vsTraceLog_warning("[permission] InterruptedException occurred in Permission Confirmation Dialog.\n");
}

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_abort() {
  vsNativeMethod_exit(kAbortStatus);
}

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_callNativeRoutine() {
  int32_t a[9];
  // Popping from index 8 down to 0 leaves a[0] as the first Java argument and a[8] as the ninth.
  for (int32_t i = 8; i >= 0; --i) a[i] = vsNativeMethod_popInt();
  // The ninth argument is taken as the routine's address. Zero means there is no routine, and
  // nothing is called.
  const auto routine = reinterpret_cast<VsSyncCallback>(vsWord_toPointer<void>(static_cast<VmWord>(a[8])));
  if (routine == nullptr) return;
  // The ninth argument... Correction to the order: the record starts with the eighth argument,
  // then the first, then the third through seventh, and ends with the second.
  const int32_t record[kRoutineWords] = {a[7], a[0], a[2], a[3], a[4], a[5], a[6], a[1]};
  routine(record);
}

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_lockVideo() { JkVideoLock(); }

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_unlockVideo() { JkVideoUnlock(1); }

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_wake() { AmPostSyncWakeEvent(); }

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_displaySwitchOn() {
  AmPostDisplaySwitchEvent(1);
}

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_displaySwitchOff() {
  AmPostDisplaySwitchEvent(0);
}

extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_isTrusted() {
  // Only a trusted word of exactly 1 counts here. DeclaredPermissions.isTrusted accepts any
  // nonzero word.
  vsNativeMethod_setReturnInt(vsVm_getTrustedFlag() == 1 ? 1 : 0);
}

extern "C" void Java_com_vostel_security_midp20_SecurityManagerImpl_nativeGetAppProperty() {
  Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty();
}

extern "C" void Java_com_vostel_security_midp20_DeclaredPermissions_nativeGetAppProperty() {
  // MIDlet's native pops the argument and sets the result. This wrapper then inspects that result
  // through resultWord.
  Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty();
  const VmRef value = static_cast<VmRef>(resultWord());
  // A non-null String of length 0 is replaced by null. A null result stays null.
  if (value != 0 && vsNativeMethod_getStringLength(&value) == 0) vsNativeMethod_setReturnInt(0);
}

extern "C" void Java_com_vostel_security_midp20_DeclaredPermissions_isTrusted() {
  vsNativeMethod_setReturnInt(vsVm_getTrustedFlag() != 0 ? 1 : 0);
}
