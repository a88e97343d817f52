// The main window's rules without a window: the busy rules of a command
// line in each state, a VM window found gone, and the second start's
// hand-over through WM_COPYDATA, through a seam that records the window
// calls.
#include "ams/ams_wnd.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ams/installer_dialog.h"
#include "ams/ota_installer.h"
#include "ams/vm_link.h"
#include "ce/proc/process.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "port/host/app_object.h"
#include "port/host/vm_messages.h"

namespace {

class Recorder : public AmsWindowCalls {
 public:
  BOOL Foreground(HWND window) override {
    calls.push_back("foreground" + named(window));
    return TRUE;
  }
  HWND Activate(HWND window) override {
    calls.push_back("activate" + named(window));
    return nullptr;
  }
  BOOL Exists(HWND) override { return vmAlive; }
  std::unique_ptr<cOtaInstThread> StartInstaller(const std::u16string&) override {
    calls.push_back("install");
    return nullptr;
  }
  BOOL Post(HWND, UINT message, WPARAM wParam, LPARAM) override {
    VmMessageNameBuffer buffer;
    std::string name;
    for (const char16_t* c = VmMessageGetName(message, &buffer); *c != 0; ++c)
      name.push_back(static_cast<char>(*c));
    calls.push_back("post " + name + " " + std::to_string(wParam));
    return TRUE;
  }
  // " NAME" for a window given a name, else nothing.
  std::string named(HWND window) const {
    const auto found = names.find(window);
    return found != names.end() && window != nullptr ? " " + found->second : "";
  }
  std::vector<std::string> calls;
  std::map<HWND, std::string> names;
  BOOL vmAlive = TRUE;
};

std::string joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : ", ") + c;
  return out;
}

class AmsWndRules : public ::testing::Test {
 protected:
  void SetUp() override {
    vsCeProc_start();
    gAppObject.Init(kProgramInstance);
    ams_ = std::make_unique<AmsWnd>();
    ams_->SetWindowCalls(&recorder_);
  }
  void TearDown() override {
    // A case may have started the launcher (the device's "Ams_Run_Vm" is
    // 1): it ends before the device does, and the VM window is forgotten.
    VmLinkTeardown();
    ams_.reset();
    gAppObject.Term();
  }
  LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return AmsWnd::WindowProc(nullptr, message, wParam, lParam);
  }
  void copy(uintptr_t dwData, const std::u16string& text, DWORD extraBytes = 0) {
    COPYDATASTRUCT data{};
    data.dwData = dwData;
    data.cbData = static_cast<DWORD>(text.size() * 2) + extraBytes;
    data.lpData = const_cast<char16_t*>(text.c_str());
    send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  // One device for the suite's cases: a server a case would cost most of
  // its time.
  static void SetUpTestSuite() {
    root_ = new CeDeviceRoot();
    server_ = new CeServer();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete root_;
  }
  static inline CeDeviceRoot* root_ = nullptr;
  static inline CeServer* server_ = nullptr;
  Recorder recorder_;
  std::unique_ptr<AmsWnd> ams_;
};

TEST_F(AmsWndRules, BusyRulesByStateAndKind) {
  struct Case {
    uint32_t state;
    const char16_t* line;
    const char* calls;
    uint32_t after;
  };
  const Case cases[] = {
      {AmsWnd::kListShown, u"", "foreground", AmsWnd::kListShown},
      {AmsWnd::kListShown, u"-N 4", "foreground", AmsWnd::kListShown},
      {AmsWnd::kListShown, u"-I <\\a.jad>", "install", AmsWnd::kInstalling},
      {AmsWnd::kListShown, u"-R 3", "", AmsWnd::kListShown},
      // The main window, then the installer's dialog (none here) forward.
      {AmsWnd::kInstalling, u"", "foreground, foreground", AmsWnd::kInstalling},
      {AmsWnd::kInstalling, u"-I <\\b.jad>", "foreground, foreground", AmsWnd::kInstalling},
      {AmsWnd::kInstalling, u"-R 3", "", AmsWnd::kInstalling},
      {AmsWnd::kMidlet, u"", "activate", AmsWnd::kMidlet},
      {AmsWnd::kMidlet, u"-I <\\a.jad>", "activate", AmsWnd::kMidlet},
      {AmsWnd::kMidlet, u"-R 3", "", AmsWnd::kMidlet},
  };
  for (const Case& c : cases) {
    recorder_.calls.clear();
    ams_->state = c.state;
    ams_->ApplyBusyRules(AmsClassifyCommandLine(c.line));
    EXPECT_EQ(joined(recorder_.calls), c.calls)
        << "state " << c.state << ", line \""
        << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)) << "\"";
    EXPECT_EQ(ams_->state, c.after);
  }
}

TEST_F(AmsWndRules, WhileInstallingTheInstallersDialogIsWhatComesForward) {
  ASSERT_EQ(InstDialogOpen(nullptr), 1);
  const HWND dialog = InstDialogWindow();
  ASSERT_NE(dialog, nullptr);
  recorder_.names = {{dialog, "installer"}};
  ams_->state = AmsWnd::kInstalling;
  // Activation by state and kind: only an activation proper (not a click,
  // not the loss of it) brings a window forward.
  struct Activation {
    uint32_t state;
    WPARAM kind;
    const char* calls;
  };
  const Activation activations[] = {
      {AmsWnd::kInstalling, WA_ACTIVE, "activate installer"},
      {AmsWnd::kInstalling, WA_CLICKACTIVE, ""},
      {AmsWnd::kInstalling, WA_INACTIVE, ""},
      {AmsWnd::kListShown, WA_ACTIVE, ""},  // no list window made here
      {AmsWnd::kMidlet, WA_ACTIVE, ""},     // no MIDlet: no resume question
  };
  for (const Activation& a : activations) {
    recorder_.calls.clear();
    ams_->state = a.state;
    send(WM_ACTIVATE, a.kind);
    EXPECT_EQ(joined(recorder_.calls), a.calls) << "state " << a.state << ", activation " << a.kind;
    EXPECT_EQ(ams_->state, a.state);
  }
  // A second start while installing: the main window, then the dialog in
  // front of it; an install or a list asked for starts nothing.
  for (const char16_t* line : {u"", u"-I <\\b.jad>", u"-N 2"}) {
    recorder_.calls.clear();
    ams_->state = AmsWnd::kInstalling;
    ams_->commandStack().Push(line);
    send(AMS_COMMANDLINE);
    EXPECT_EQ(joined(recorder_.calls), "foreground, foreground installer")
        << std::string(line, line + std::char_traits<char16_t>::length(line));
    EXPECT_EQ(ams_->state, AmsWnd::kInstalling);
  }
  InstDialogClose();
  // The dialog gone (the install's end before AMS_INST_COMPLETE is
  // handled): an activation brings nothing forward.
  recorder_.calls.clear();
  send(WM_ACTIVATE, WA_ACTIVE);
  EXPECT_EQ(joined(recorder_.calls), "");
}

TEST_F(AmsWndRules, AnInstallsEndRefillsTheListOrRunsTheNewSuite) {
  struct End {
    WPARAM run;
    LPARAM suite;
    uint8_t vmLoaded;
    const char* calls;
    size_t deferred;  // runs waiting for the VM program's announcement
  };
  const End ends[] = {
      {0, 0, 1, "post AMS_LIST_BEGIN 1", 0},
      {0, 9, 0, "post AMS_LIST_BEGIN 1", 0},  // no run: the suite is not used
      {1, 0x10009, 1, "post AMS_LIST_RUN_MIDLET 9", 0},
      {1, 9, 0, "", 1},
  };
  for (const End& e : ends) {
    recorder_.calls.clear();
    ams_->state = AmsWnd::kInstalling;
    ams_->vmLoaded = e.vmLoaded;
    send(AMS_INST_COMPLETE, e.run, e.suite);
    EXPECT_EQ(joined(recorder_.calls), e.calls) << "run " << e.run << ", VM loaded " << int{e.vmLoaded};
    EXPECT_EQ(ams_->deferred().size(), e.deferred);
    EXPECT_EQ(ams_->installer, nullptr);
  }
}

TEST_F(AmsWndRules, AGoneVmEndsTheRunAndARunAskedForThenWaitsForTheNextVm) {
  ams_->state = AmsWnd::kMidlet;
  ams_->vmLoaded = 1;
  ams_->suiteId = 3;
  ams_->resumeQuestion = 1;
  recorder_.vmAlive = FALSE;
  ams_->waitCursor.On();
  ams_->ApplyBusyRules(AmsClassifyCommandLine(u"-R 5"));
  EXPECT_EQ(ams_->state, AmsWnd::kListShown);
  EXPECT_EQ(ams_->vmLoaded, 0);
  EXPECT_EQ(ams_->resumeQuestion, 0);
  EXPECT_EQ(ams_->suiteId, AmsWnd::kNoId);
  EXPECT_FALSE(ams_->waitCursor.shown());
  EXPECT_EQ(VmLinkMidletState(), kVmLinkNoMidlet);
  EXPECT_EQ(ams_->deferred().size(), 1u) << "the run waits for the VM's announcement";
  // A second request before the announcement replaces the first.
  send(AMS_LIST_RUN_MIDLET, 7);
  ASSERT_EQ(ams_->deferred().size(), 1u);
  recorder_.vmAlive = TRUE;
  recorder_.calls.clear();
  send(VM_NOTIFY_CREATE_VM_PROCESS, 0x1234);
  EXPECT_EQ(joined(recorder_.calls), "post VM_CMD_GET_STATE 0, post AMS_LIST_RUN_MIDLET 7");
  EXPECT_EQ(ams_->deferred().size(), 0u);
  recorder_.calls.clear();
  send(AMS_LIST_RUN_MIDLET, 7);
  EXPECT_EQ(joined(recorder_.calls), "post VM_CMD_START_MIDLET 7");
  EXPECT_EQ(ams_->state, AmsWnd::kMidlet);
  EXPECT_TRUE(ams_->waitCursor.shown());
  recorder_.calls.clear();
  send(AMS_LIST_RUN_MIDLET, 8);
  EXPECT_EQ(joined(recorder_.calls), "") << "a run while one runs is ignored";
  send(VM_NOTIFY_START_MIDLET);
  EXPECT_FALSE(ams_->waitCursor.shown());
  EXPECT_EQ(VmLinkMidletState(), kVmLinkRunning);
  // The VM's end, then late reports of a MIDlet.
  send(VM_NOTIFY_SUSPEND_MIDLET);
  send(VM_NOTIFY_KILL_VM_PROCESS);
  send(AMS_CMD_SHOW_RESUME_DIALOG, 3);
  send(VM_NOTIFY_RESUME_MIDLET);
  send(VM_NOTIFY_SUSPEND_MIDLET);
  EXPECT_EQ(ams_->state, AmsWnd::kListShown);
  EXPECT_EQ(VmLinkMidletState(), kVmLinkNoMidlet);
}

TEST_F(AmsWndRules, ASecondStartsLineComesByCopyDataOnlyTheLastOneStays) {
  ams_->state = AmsWnd::kMidlet;
  copy(1, u"-N 1");  // not a command line
  copy(0, u"-N 2");
  copy(0, u"-R 3", 1);  // the odd byte is dropped
  EXPECT_EQ(joined(recorder_.calls), "post AMS_COMMANDLINE 0, post AMS_COMMANDLINE 0");
  recorder_.calls.clear();
  send(AMS_COMMANDLINE);  // "-R 3": nothing while a MIDlet runs
  EXPECT_EQ(joined(recorder_.calls), "");
  send(AMS_COMMANDLINE);  // the stack is empty: an empty line
  EXPECT_EQ(joined(recorder_.calls), "activate");
}

}  // namespace
