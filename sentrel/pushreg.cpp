// PushReg (see pushreg.h).
#include "sentrel/pushreg.h"

#include "ce/base/crt_printf.h"
#include "ce/fs/dirops.h"
#include "ce/reg/regapi.h"
#include "sentrel/common/errors.h"
#include "sentrel/filelog.h"

namespace {

// The second log line of a failure that names a code.
int lError(int code, int line) {
  // Returns the code unchanged, so a caller can log a failure and answer with it in one statement,
  // as in `return lError(...)`.
  FileLog::Print(u"err=%d in %s line %d", code, u"pushreg", line);
  return code;
}

// Formats the value as unsigned decimal with no padding (5000 gives "5000"), the same spelling
// pushstore.cpp uses for a port's key name, so `unregister` deletes the key that `add` wrote.
std::u16string lDecimal(DWORD value) {
  WCHAR text[16];
  _snwprintf(text, 16, u"%u", static_cast<unsigned>(value));
  return text;
}

// The number of an alarm key: the decimal number from its first digit.
int lAlarmNumber(const std::u16string& keyName) {
  // Skips every non-digit first, so for "Alarm07" reading starts at the '0'.
  size_t at = 0;
  while (at < keyName.size() && (keyName[at] < u'0' || keyName[at] > u'9')) ++at;
  // Starting at -1 makes a name with no digits, such as "Alarm", answer -1, which the callers
  // reject as outside the slot range.
  int value = -1;
  // Digits are read while the value is below 1000, so a long digit run stops at four digits at
  // most and cannot overflow; "Alarm07" gives 0, then 7.
  for (; at < keyName.size() && keyName[at] >= u'0' && keyName[at] <= u'9' && value < 1000; ++at)
    value = (value < 0 ? 0 : value * 10) + (keyName[at] - u'0');
  return value;
}

}  // namespace

int PushReg::init() {
  bool created = false;
  const LONG status = pushStore_init(&created);
  // Logs both when the base key is new and when it could not be made; only a failure changes the
  // answer.
  if (created || status != ERROR_SUCCESS) OJThread_print(u"PushReg::Init(): regKey.Create");
  if (status != ERROR_SUCCESS) {
    OJThread_print(u"regKey.Create failed");
    return SentrelError_RegKeyCreateFailed;
  }
  return SentrelError_Succeeded;
}

int PushReg::loadListeners() {
  // `pushStore_load` has already deleted the interrupted keys; here they are only logged.
  PushStoreContents contents = pushStore_load();
  for (const std::u16string& name : contents.interrupted)
    FileLog::Print(u"PushReg::LoadListeners(): interrupted registration %s deleted", name.c_str());
  for (DWORD port : contents.ports) {
    OJThread_print(u"PushReg::LoadListeners(): add port=%d", static_cast<int>(port));
    // A worker that cannot be added is logged, not returned, so loading answers success even when
    // a port stays closed.
    const int added = workers_.add(port, WapOpener::PushRegistry);
    if (added <= 0) lError(added, __LINE__);
  }
  alarms_ = std::move(contents.alarms);
  return SentrelError_Succeeded;
}

int PushReg::add(DWORD port, uint16_t fileNumber) {
  FileLog::Print(u"PushReg::Add():");
  // Refuses a port whose key exists or that any worker holds, including one a client opened; the
  // request file is deleted here because it will not be read.
  if (pushStore_hasPort(port) || workers_.has(port)) {
    DeleteFileW(SentrelMessageFile::path(fileNumber).c_str());
    FileLog::Print(u"portNum=%d", static_cast<int>(port));
    return lError(SentrelError_PortAlreadyOpened, __LINE__);
  }
  SentrelMessageFile file;
  PushRegistrationBody body;
  if (file.open(fileNumber, true) != 1 || !readPushRegistration(file, body))
    return lError(SentrelError_TempFileStreamCannotOpen, __LINE__);
  file.close();
  FileLog::Print(u"PushReg::Add(): %s %s %s %s\n", body.module.c_str(), body.commandLine.c_str(),
                 body.filter.c_str(), body.other.c_str());
  // The registration is stored before its worker is added, so a store failure leaves no worker
  // open for an unregistered port.
  if (pushStore_storePort(port, body) != ERROR_SUCCESS) {
    FileLog::Print(u"Cannot create RegKey=HKCU\\%s\\%d", kPushStoreKey, static_cast<int>(port));
    return lError(SentrelError_RegKeyCreateFailed, __LINE__);
  }
  const int added = workers_.add(port, WapOpener::PushRegistry);
  // A failing worker is only logged; the stored registration stays and the answer is still
  // success.
  if (added <= 0) lError(added, __LINE__);
  return SentrelError_Succeeded;
}

int PushReg::unregister(DWORD port) {
  // A failed key deletion is only logged; the answer comes from the worker list, so an unknown
  // port answers that list's error.
  if (pushStore_deleteKey(lDecimal(port)) != ERROR_SUCCESS)
    FileLog::Print(u"PushReg::DelRegKey: regKey.DeleteSubKey failed, %d", static_cast<int>(port));
  return workers_.remove(port, WapOpener::PushRegistry);
}

int PushReg::listPorts() { return writeStringList(workers_.pushPorts()); }

int PushReg::portArguments(DWORD port) {
  PushRegistrationBody body;
  if (!pushStore_readPort(port, &body)) return lError(SentrelError_NoSuchPortRegistered, __LINE__);
  return writePushRegistration(body);
}

int PushReg::addAlarm(uint16_t fileNumber) {
  SentrelMessageFile file;
  AlarmBody body;
  if (file.open(fileNumber, true) != 1 || !readAlarm(file, body))
    return lError(SentrelError_TempFileStreamCannotOpen, __LINE__);
  file.close();
  // One alarm per owner: an alarm whose non-empty "OtherInfo" equals the
  // new one's is rewritten in its own key instead of a second being added.
  if (!body.other.empty())
    for (StoredAlarm& alarm : alarms_) {
      // Only alarms whose key name yields a slot number 0-99 can be rewritten in place.
      const int number = lAlarmNumber(alarm.keyName);
      if (alarm.body.other != body.other || number < 0 || number >= static_cast<int>(kAlarmSlots)) continue;
      // The same slot number is written again, so the existing key's values are overwritten
      // instead of a new key being made.
      if (pushStore_storeAlarm(static_cast<uint32_t>(number), body) != ERROR_SUCCESS) {
        FileLog::Print(u"Cannot create RegKey=HKCU\\%s\\%s", kPushStoreKey, alarm.keyName.c_str());
        return lError(SentrelError_RegKeyCreateFailed, __LINE__);
      }
      // The list in memory changes only after the store succeeded, so memory and registry agree on
      // failure.
      alarm.body = std::move(body);
      return SentrelError_Succeeded;
    }
  // Marks each slot a loaded or added alarm holds; names without a valid number mark nothing.
  bool used[kAlarmSlots] = {};
  for (const StoredAlarm& alarm : alarms_) {
    const int number = lAlarmNumber(alarm.keyName);
    if (number >= 0 && number < static_cast<int>(kAlarmSlots)) used[number] = true;
  }
  // Takes the lowest unused slot: with Alarm00 and Alarm01 deleted and 2-99 in use, `free` is 0.
  uint32_t free = 0;
  while (free < kAlarmSlots && used[free]) ++free;
  // All 100 slots in use means no key can be made.
  if (free == kAlarmSlots) {
    FileLog::Print(u"PushReg::AddAlarm");
    return lError(SentrelError_AlarmListIsFull, __LINE__);
  }
  const std::u16string key = pushStore_alarmKey(free);
  if (pushStore_storeAlarm(free, body) != ERROR_SUCCESS) {
    FileLog::Print(u"Cannot create RegKey=HKCU\\%s\\%s", kPushStoreKey, key.c_str());
    return lError(SentrelError_RegKeyCreateFailed, __LINE__);
  }
  // Appended at the end, so the list's order is the order of adding, not of slot numbers: a reused
  // Alarm00 can sit after Alarm99.
  alarms_.push_back({key, std::move(body)});
  return SentrelError_Succeeded;
}

int PushReg::launchForPort(DWORD port) {
  FileLog::Print(u"PushReg::LaunchMidlet:");
  PushRegistrationBody body;
  // A port without a complete registration answers this code; the launch result itself is not
  // returned.
  if (!pushStore_readPort(port, &body)) return SentrelError_RegKeyCreateFailed;
  launchMidlet(body.module, body.commandLine);
  return SentrelError_Succeeded;
}

int PushReg::launchMidlet(const std::u16string& module, const std::u16string& commandLine) {
  // The launcher signals a started program with 1; any other value is a failure.
  if (launcher_(module, commandLine) != 1) {
    OJThread_print(u"PushReg::LaunchMidlet: CreateProcess failed");
    return SentrelError_CannotCreateProcess;
  }
  return SentrelError_Succeeded;
}

void PushReg::checkAlarms(uint64_t now) {
  for (auto it = alarms_.begin(); it != alarms_.end();) {
    // An alarm not yet due stays untouched.
    if (now < it->body.time) {
      ++it;
      continue;
    }
    // FILETIME counts 100 ns units, so multiplying by 1e-7 gives seconds: 600 * 10^7 units late is
    // 600.0 s.
    const double late = static_cast<double>(now - it->body.time) * 1e-7;
    FileLog::Print(u"%s is expired, diff=%f sec", it->keyName.c_str(), late);
    // An alarm checked 120 s or more past its time is deleted without its program starting; a
    // parse failure, which leaves time 0, always lands here.
    if (late < kLaunchLatenessSeconds) {
      FileLog::Print(u"%s is Launching midlet", it->keyName.c_str());
      launchMidlet(it->body.module, it->body.commandLine);
    }
    FileLog::Print(u"Delete RegKey %s", it->keyName.c_str());
    // A failed key deletion is logged, yet the entry is still erased from memory below.
    if (pushStore_deleteKey(it->keyName) != ERROR_SUCCESS) lError(SentrelError_RegKeyCreateFailed, __LINE__);
    // `erase` returns the next element, so the walk continues without skipping and each due alarm
    // is handled once in memory.
    it = alarms_.erase(it);
  }
}
