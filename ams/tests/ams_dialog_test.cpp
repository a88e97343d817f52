// The dialog base over the fixture library's dialog 303: what the shared
// procedure returns for handled and unhandled messages, the binding of a
// dialog to its object at its first message, and WM_DESTROY's detaching.
#include "ams/ams_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/proc/process.h"
#include "ce/res/module.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"

namespace {

constexpr UINT kAsk = WM_USER + 5;  // handled with result 77
constexpr UINT kEnd = WM_USER + 6;  // handled: EndDialog(wParam)

// A dialog object that records each message with the window it saw at that moment. It answers
// WM_CTLCOLORSTATIC, kAsk and kEnd itself and declines the rest, so the shared procedure's
// unhandled path can be checked.
class Probe : public AmsDialog {
 public:
  bool ProcessMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) override {
    seen.push_back({message, window()});
    switch (message) {
      case WM_INITDIALOG:
        *result = initAnswer;
        // A non-negative endAtInit ends the dialog during its first message, which lets DoModal
        // return without any further message being sent.
        if (endAtInit >= 0) EndDialog(window(), endAtInit);
        return true;
      case WM_CTLCOLORSTATIC:
        *result = 0x1234;
        return true;
      case kAsk:
        *result = 77;
        return true;
      case kEnd:
        EndDialog(window(), static_cast<intptr_t>(wParam));
        return true;
      default:
        return false;
    }
  }
  // Counted so the tests can check that WM_DESTROY calls it exactly once.
  void FinalMessage() override { ++finals; }

  struct Seen {
    UINT message;
    HWND window;
  };
  std::vector<Seen> seen;
  LRESULT initAnswer = TRUE;
  // -1 means the dialog is not ended at WM_INITDIALOG.
  intptr_t endAtInit = -1;
  int finals = 0;
};

class AmsDialogTest : public ::testing::Test {
 protected:
  // Copies the German fixture library into the device root and makes it the resource handle, so
  // Create looks up templates there. The tests rely on it holding About and lacking Rules and
  // List.
  void SetUp() override {
    vsCeProc_start();
    gAppObject.Init(kProgramInstance);
    std::ifstream in(VS_AMS_DE_LIBRARY, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << VS_AMS_DE_LIBRARY;
    // The file must exist on the device before LoadLibraryW can open it by its device path.
    std::ofstream(root_->host("Windows/Vostel_AMS.exe.0407.mui"), std::ios::binary) << bytes;
    library_ = LoadLibraryW(u"\\Windows\\Vostel_AMS.exe.0407.mui");
    ASSERT_NE(library_, nullptr);
    gAppObject.setResourceInstance(library_);
  }
  void TearDown() override {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    // No Create, not even a failing one, may leave its creation record in the application object.
    EXPECT_EQ(gAppObject.ExtractCreateWndData(), nullptr) << "a creation record was left behind";
    gAppObject.Term();
    if (library_ != nullptr) FreeLibrary(library_);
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
  HMODULE library_ = nullptr;
};

// Two dialogs are created back to back, so a binding to the wrong object would show. The first
// recorded window must already equal window(), which proves the object was bound before it handled
// anything.
TEST_F(AmsDialogTest, TheObjectIsBoundAtTheFirstMessageAndAnswersByTheMessagesRule) {
  Probe first;
  Probe second;
  const HWND a = first.Create(kAmsDialogAbout, nullptr);
  const HWND b = second.Create(kAmsDialogAbout, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(first.window(), a);
  EXPECT_EQ(second.window(), b);
  for (const Probe* p : {&first, &second}) {
    ASSERT_FALSE(p->seen.empty());
    EXPECT_EQ(p->seen.front().window, p->window()) << "bound before the first message was processed";
  }
  struct Case {
    UINT message;
    BOOL returned;
    LONG msgResult;  // DWL_MSGRESULT afterwards
  };
  // Seeded with 5 to tell an untouched DWL_MSGRESULT from a written one.
  SetWindowLongW(a, DWL_MSGRESULT, 5);
  // WM_CTLCOLORSTATIC's result is returned as the value itself, and WM_INITDIALOG returns its TRUE
  // directly. Other handled messages return TRUE and put their result in DWL_MSGRESULT. Unhandled
  // messages return FALSE and leave it as it was.
  const Case cases[] = {
      {WM_CTLCOLORSTATIC, 0x1234, 5},  // returned itself, DWL_MSGRESULT untouched
      {WM_INITDIALOG, TRUE, 5},
      {kAsk, TRUE, 77},          // through DWL_MSGRESULT
      {WM_USER + 9, FALSE, 77},  // not handled
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AmsDialogProc(a, c.message, 0, 0), c.returned) << "message 0x" << std::hex << c.message;
    EXPECT_EQ(GetWindowLongW(a, DWL_MSGRESULT), c.msgResult) << "message 0x" << std::hex << c.message;
  }
  DestroyWindow(b);
  DestroyWindow(a);
}

// After DestroyWindow the object has no window and the handle no longer reaches it. A later kAsk
// is neither recorded nor answered, and FinalMessage is not called a second time.
TEST_F(AmsDialogTest, DestroyDetachesTheWindowAndCallsTheFinalMessageOnce) {
  Probe probe;
  const HWND dialog = probe.Create(kAmsDialogAbout, nullptr);
  ASSERT_NE(dialog, nullptr);
  DestroyWindow(dialog);
  EXPECT_EQ(probe.finals, 1);
  EXPECT_EQ(probe.window(), nullptr);
  const size_t seen = probe.seen.size();
  EXPECT_EQ(AmsDialogProc(dialog, kAsk, 0, 0), FALSE) << "a detached window reaches no object";
  EXPECT_EQ(probe.seen.size(), seen);
  EXPECT_EQ(probe.finals, 1);
}

TEST_F(AmsDialogTest, AModalDialogGivesEndDialogsValueAndAMissingTemplateLeavesNoRecord) {
  Probe modal;
  modal.endAtInit = 42;
  // EndDialog's value 42, given during WM_INITDIALOG, becomes DoModal's return, and the modal path
  // also ends with exactly one FinalMessage.
  EXPECT_EQ(modal.DoModal(kAmsDialogAbout, nullptr), 42);
  EXPECT_EQ(modal.finals, 1);
  Probe missing;
  // A template the library lacks gives -1 from DoModal and null from Create.
  EXPECT_EQ(missing.DoModal(kAmsDialogRules, nullptr), -1);
  EXPECT_EQ(missing.Create(kAmsDialogList, nullptr), nullptr);
  // The next dialog binds to its own object, not to a failed one's.
  Probe next;
  ASSERT_NE(next.Create(kAmsDialogAbout, nullptr), nullptr);
  // The failed object never received a message, so nothing left over from its attempts was bound
  // to the next window.
  EXPECT_TRUE(missing.seen.empty());
  DestroyWindow(next.window());
}

}  // namespace
