// The VM thread of a MIDlet run and the VM's event callback (see
// vm_window.h).
//
// The window creates the application record and the thread; the thread
// builds the start record, runs the VM (OamsVmStartMIDP returns when the
// application has ended), releases the run's resources and posts
// VM_NOTIFY_STOP_MIDLET as its last act. The callback runs on the VM
// thread: it writes the state word and posts messages, nothing else.
#include <cstring>

#include "bin/vm_window.h"
#include "ce/core/thread.h"
#include "port/conn_manager.h"
#include "port/host/ojms_list.h"
#include "port/host/tck_ota_installer.h"
#include "port/host/vm_messages.h"
#include "port/jk_socket.h"
#include "port/midp20_permission.h"
#include "port/random_access_file.h"
#include "port/support/tracefile.h"
#include "storage/suitestore.h"
#include "vm/services/lifecycle/midp_start.h"
#include "vm/services/lifecycle/vm_callback.h"

namespace {

constexpr uint32_t kHeapBytes = 0x400000;
// The result of a test run that ended as the harness expects.
constexpr int32_t kTestRunEnded = 2;

// The VM's Java heap: one static block, below 4 GiB (the program is not
// position-independent).
alignas(16) uint8_t gHeap[kHeapBytes];

VmApplicationRecord* gRecord = nullptr;

int VmInitializeMIDletInfo(VmApplicationRecord* record);
void VmFinalizeMIDletInfo(VmApplicationRecord* record);

void VmEventCallback(int32_t, int32_t event, int32_t) {
  switch (event) {
    case kVsVmEventStarted:
      TracePrintfW(u"VM Callback: JK_VMEVENT_VMSTARTED received\n");
      VmStateSet(kVmStateRunning);
      VmWndPostMessage(VM_NOTIFY_START_MIDLET, 0, 0);
      AmsWndPostMessage(VM_NOTIFY_START_MIDLET, 0, 0);
      VmWndPostMessage(AMS_ANIMATION, 0, 0);
      break;
    case kVsVmEventSuspended:
      TracePrintfW(u"VM Callback: JK_VMEVENT_VMSUSPENDED received\n");
      TraceFlush();
      VmStateSet(kVmStatePaused);
      VmWndPostMessage(VM_NOTIFY_SUSPEND_MIDLET, 0, 0);
      break;
    case kVsVmEventResumed:
      TracePrintfW(u"VM Callback: JK_VMEVENT_RESUMED received\n");
      TraceFlush();
      VmStateSet(kVmStateRunning);
      VmWndPostMessage(VM_NOTIFY_RESUME_MIDLET, 0, 0);
      break;
    case kVsVmEventStopped:
      TracePrintfW(u"VM Callback: JK_VMEVENT_STOPPED received\n");
      VmStateSet(kVmStateIdle);
      break;
    case kVsVmEventPaintReady:
      TracePrintfW(u"VM Callback: JK_VMEVENT_VMPAINTREADY received\n");
      VmWndPostMessage(AMS_ANIMATION, 0, 0);
      break;
    case kVsAppEventStarted:
      TracePrintfW(u"VM Callback: JK_VMEVENT_APPSTARTED received\n");
      break;
    case kVsAppEventPaused:
      TracePrintfW(u"VM Callback: JK_VMEVENT_APPPAUSED received\n");
      if (const int32_t r = OamsVmSuspend(1)) TracePrintfW(u"OamsVmSuspend() failed: nRet=%d\n", r);
      break;
    case kVsAppEventResumed:
      TracePrintfW(u"VM Callback: JK_VMEVENT_APPRESUMED received\n");
      break;
    case kVsAppEventDestroyed:
      TracePrintfW(u"VM Callback: JK_VMEVENT_APPDESTROYED received\n");
      VmWndPostMessage(AMS_ANIMATION, 1, 0);
      break;
    default:
      break;
  }
}

int32_t VmStartMidp() {
  VmApplicationRecord* r = gRecord;
  TracePrintfW(u"OamsVmStartMIDP() Start!!\n");
  ojms_setCurrentSuite(static_cast<int32_t>(r->suite.id));
  JkRandomAccessFileInitQuota();
  JkMidp20PermissionSetCompatibilityTest(gCompatibilityTest.load() != 0 ? 1 : 0);
  ojms_requestLaunch(static_cast<int32_t>(r->suite.id), r->midlet);
  const int32_t result = OamsVmStartMIDP(
      static_cast<int32_t>(r->vmId), static_cast<int32_t>(r->heapSize), r->heapAddress, r->startRecord,
      VmEventCallback, static_cast<int32_t>(r->vmParamCount), r->vmParams, r->vmParamLengths);
  TracePrintfW(u"OamsVmStartMIDP() Return code = %d\n", result);
  return result;
}

int VmInitializeMIDletInfo(VmApplicationRecord* record) {
  TracePrintfW(u"nVmInitializeMIDletInfo() called\n");
  record->startRecord = VmPrepareStartRecord(static_cast<int32_t>(record->suite.id), record->midlet);
  if (record->startRecord != nullptr) {
    record->vmParamCount = 0;
    record->vmParams = nullptr;
    record->vmParamLengths = nullptr;
    return 1;
  }
  TracePrintfW(u"\nVmInitializeMIDletInfo() error\n");
  VmFinalizeMIDletInfo(record);
  VmWndPostMessage(AMS_ANIMATION, 0, 0);
  return 0;
}

void VmFinalizeMIDletInfo(VmApplicationRecord* record) {
  TracePrintfW(u"\nVmFinalizeMIDletInfo() called\n");
  if (record->heapAddress == nullptr) return;
  JkRandomAccessFileClearQuota();
  VmReleaseStartRecord(record->startRecord);
  record->heapAddress = nullptr;
  record->startRecord = nullptr;
}

// The compatibility-test loop: each test suite the harness hands over is
// installed, run with the start record's agent and deleted again, until
// one cannot be installed or removed or a run ends other than normally.
void RunTestSuites(VmApplicationRecord* r) {
  cJTckOtaInstaller installer(r->heapSize, r->heapAddress);
  for (bool installed = installer.installNextTestSuite(r->startRecord) == 0; installed;
       installed = installer.installNextTestSuite(r->startRecord) == 0) {
    const int32_t result = VmStartMidp();
    if (!installer.removeTestSuite()) {
      TracePrintfW(u"\nTCK: Failed to uninstall current MIDlet!\n");
      TracePrintfW(u"TCK stops now.\n");
      break;
    }
    if (result != kTestRunEnded) break;
  }
}

}  // namespace

VmApplicationRecord* VmAppRecord() { return gRecord; }

VmApplicationRecord* VmAppRecordCreate() {
  delete gRecord;
  gRecord = new VmApplicationRecord();
  return gRecord;
}

void VmAppRecordDelete() {
  delete gRecord;
  gRecord = nullptr;
}

int SetSuiteMidlet(VmApplicationRecord* record, int32_t suite, int32_t midlet) {
  if (!cOjmsList::GetMidletById(suite, &record->suite)) return 0;
  record->midlet = midlet;
  return 1;
}

DWORD VmThreadFunc(LPVOID) {
  VmApplicationRecord* r = gRecord;
  r->heapSize = kHeapBytes;
  r->heapAddress = gHeap;
  if (VmInitializeMIDletInfo(r)) {
    if (gCompatibilityTest.load() == 0) {
      VmStartMidp();
    } else {
      RunTestSuites(r);
    }
    TracePrintfW(u"OamsVmStartMIDP() Exit loop!!\n");
    cJWinSock::release(true);
    cJConnManager::closeConnection(true);
    VmFinalizeMIDletInfo(r);
    VmWndPostMessage(AMS_ANIMATION, 1, 0);
  }
  // A failed preparation also tells the window, which tears the run down.
  VmWndPostMessage(VM_NOTIFY_STOP_MIDLET, 0, 0);
  return 0;
}
