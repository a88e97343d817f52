// Checks of the installer dialog: which answer each key gives under each
// set of labels, where answers go between and during questions, an answer
// given before a question, texts shown from another thread, and the
// installer's percentage and URL test.
#include "ams/installer_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ams/ams_resource_ids.h"
#include "ams/ota_installer.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/proc/process.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"

namespace {

std::vector<uint32_t> gHeard;  // what the listener was given
void Listener(uint32_t answer) { gHeard.push_back(answer); }

class InstallerDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vsCeProc_start();
    gAppObject.Init(kProgramInstance);
    gHeard.clear();
    ASSERT_EQ(InstDialogOpen(&Listener), 1);
    dialog_ = InstDialogWindow();
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    InstDialogClose();
    EXPECT_EQ(InstDialogWindow(), nullptr);
    Pump();
    gAppObject.Term();
  }
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  std::u16string Shown() const {
    char16_t text[512] = {};
    GetDlgItemTextW(dialog_, IDC_AMS_INST_TEXT, text, 512);
    return text;
  }
  // Handles messages until the dialog shows `text` with its keys (their
  // message follows the text's).
  void PumpUntilShown(const std::u16string& text) {
    for (;;) {
      MSG m;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        WaitMessage();
        continue;
      }
      DispatchMessageW(&m);
      if (m.message == INST_DLG_SET_BUTTONS && Shown() == text) return;
    }
  }
  void Press(UINT key) { SendMessageW(dialog_, WM_COMMAND, key, 0); }

  CeDeviceRoot root_;
  CeServer server_;
  HWND dialog_ = nullptr;
};

struct Question {
  const char16_t* text;
  uint32_t codes;
  std::atomic<uint32_t> answer{0xFFFFFFFF};
};

DWORD Ask(void* context) {
  auto* q = static_cast<Question*>(context);
  q->answer = InstDialogAsk(q->text, q->codes);
  return 0;
}

TEST_F(InstallerDialogTest, EachKeyAnswersWithTheCodeOfItsLabel) {
  struct Case {
    uint32_t codes;
    UINT key;
    uint32_t heard;  // 0: the key is off
  };
  const Case cases[] = {
      {kInstYesNo, IDC_AMS_OK, kInstAnswerYes},
      {kInstYesNo, IDC_AMS_CANCEL, kInstAnswerNo},
      {kInstAnswerCancel, IDC_AMS_OK, 0},
      {kInstAnswerCancel, IDC_AMS_CANCEL, kInstAnswerCancel},
      {kInstAnswerOk, IDC_AMS_OK, kInstAnswerOk},
      {kInstAnswerOk, IDC_AMS_CANCEL, 0},
      {kInstAnswerOk | kInstAnswerNo, IDC_AMS_CANCEL, 1},
      {kInstAnswerYes | kInstAnswerOk, IDC_AMS_OK, 0x1000},
  };
  for (const Case& c : cases) {
    gHeard.clear();
    InstDialogShowText(u"keys", c.codes);
    Pump();
    Press(c.key);
    const std::vector<uint32_t> expected =
        c.heard != 0 ? std::vector<uint32_t>{c.heard} : std::vector<uint32_t>{};
    EXPECT_EQ(gHeard, expected) << "codes 0x" << std::hex << c.codes << ", key " << c.key;
  }
}

TEST_F(InstallerDialogTest, AnAnswerBeforeTheQuestionDoesNotAnswerIt) {
  // Between questions the right key goes to the listener (the installer's
  // cancel) and leaves the event set...
  InstDialogShowText(u"Загрузка (0/0)", kInstAnswerCancel);
  Pump();
  Press(IDC_AMS_CANCEL);
  EXPECT_EQ(gHeard, std::vector<uint32_t>{kInstAnswerCancel});
  // ... which the next question must not take for its answer.
  Question q{u"Запустить?", kInstYesNo};
  const HANDLE thread = CreateThread(nullptr, 0, Ask, &q, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  PumpUntilShown(q.text);
  Press(IDC_AMS_OK);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(q.answer.load(), kInstAnswerYes);
  EXPECT_EQ(gHeard, std::vector<uint32_t>{kInstAnswerCancel}) << "a question's answer is not the listener's";
}

TEST_F(InstallerDialogTest, TextsFromAnotherThreadArriveWholeAndQueuedOnesAreFreed) {
  static constexpr int kTexts = 10000;
  const HANDLE thread = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        for (int i = 1; i <= kTexts; ++i)
          InstDialogShowText(u"Установка " + std::u16string(i % 7, u'.'), 0x100);
        InstDialogShowText(u"last", kInstAnswerCancel);
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Half the texts are handled here while the thread posts; the rest stay
  // queued for the close to free.
  for (int handled = 0; handled < kTexts / 2;) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (m.message == INST_DLG_SET_TEXT) ++handled;
    DispatchMessageW(&m);
  }
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_NE(Shown(), u"last");
}

TEST(OtaInstaller, PercentagesAndUrls) {
  struct Percent {
    uint32_t received, length, shown;
  } percents[] = {
      {0, 0, 0},
      {4096, 0, 0},
      {4096, 20000, 20},
      {19999, 20000, 99},
      {20000, 20000, 100},
      {30000, 20000, 100},
      {0xFFFFFFFF, 0xFFFFFFFF, 100},
      {0xFFFFFFFF, 1, 100},
  };
  for (const Percent& p : percents)
    EXPECT_EQ(OtaDownloadPercent(p.received, p.length), p.shown) << p.received << " of " << p.length;
  struct Location {
    const char16_t* text;
    bool url;
  } locations[] = {
      {u"http://h/a.jar", true},
      {u"HTTP://h/a.jar", true},
      {u"hTtPs://h/a.jar", true},
      {u"FTP://h/a", true},
      {u"http:/h/a.jar", false},
      {u"http", false},
      {u"a.jar", false},
      {u"", false},
      {u"\\My Documents\\a.jar", false},
      {u"/My Documents/http://x", false},
  };
  for (const Location& l : locations) EXPECT_EQ(OtaIsUrl(l.text), l.url);
}

}  // namespace
