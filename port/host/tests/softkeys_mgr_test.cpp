// The soft-key bar of a running MIDlet on a device: labels are cut to 63
// units, an unknown index changes nothing, an empty label hides its
// button when painted.
#include "port/host/softkeys_mgr.h"

#include <gtest/gtest.h>

#include <string>

#include "ce/proc/process.h"
#include "ce/substrate/low_memory.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/ui/menubar.h"
#include "ce/ui/resource_defs.h"
#include "port/host/vm_resource_ids.h"

namespace {

SoftkeyLabelMsg* label(uint32_t index, const std::u16string& text) {
  // Builds the message and a NUL-terminated copy of the text in vsLow_alloc memory. The test never
  // frees them itself; they are handed to setLabel.
  auto* message = static_cast<SoftkeyLabelMsg*>(vsLow_alloc(sizeof(SoftkeyLabelMsg)));
  auto* copy = static_cast<char16_t*>(vsLow_alloc((text.size() + 1) * sizeof(char16_t)));
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  message->index = index;
  message->text = copy;
  return message;
}

// The button's state and text as the bar reports them.
std::string button(HWND bar, int command) {
  // A negative answer to TB_GETBUTTONINFOW means no such button, reported as "none". Otherwise the
  // result is the hidden flag plus the text, each unit cut to one char.
  char16_t text[80] = {};
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STATE | TBIF_TEXT;
  info.pszText = text;
  info.cchText = 80;
  if (SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info)) < 0)
    return "none";
  std::string out = (info.fsState & TBSTATE_HIDDEN) != 0 ? "hidden" : "shown";
  out += " ";
  for (const char16_t* c = text; *c != 0; ++c) out += static_cast<char>(*c);
  return out;
}

TEST(SoftKeysMgr, LabelsAndPainting) {
  CeDeviceRoot root;
  CeServer server;
  vsCeProc_start();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"SoftkeyOwner";
  RegisterClassW(&wc);
  const HWND owner = CreateWindowExW(0, u"SoftkeyOwner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  cSoftKeysMgr keys;
  // Create answers 0 on success.
  ASSERT_EQ(keys.Create(owner, kProgramInstance, IDR_VM_SOFTKEYS), 0);

  // A 70-unit label is kept as its first 63 units.
  keys.setLabel(label(1, std::u16string(70, u'L')));
  EXPECT_EQ(std::u16string(keys.label(1)), std::u16string(63, u'L'));
  keys.setLabel(label(2, u"Next"));
  // Only indexes 1 and 2 are accepted, so label 2 still reads "Next".
  keys.setLabel(label(3, u"Other"));  // freed, nothing changed
  EXPECT_EQ(std::u16string(keys.label(2)), u"Next");
  keys.paintSoftKeys();
  EXPECT_EQ(button(keys.bar(), IDC_VM_SOFTKEY_LEFT), "shown " + std::string(63, 'L'));
  EXPECT_EQ(button(keys.bar(), IDC_VM_SOFTKEY_RIGHT), "shown Next");

  // An empty label hides the left button once painted; the right one is untouched.
  keys.setLabel(label(1, u""));
  keys.paintSoftKeys();
  EXPECT_EQ(button(keys.bar(), IDC_VM_SOFTKEY_LEFT).substr(0, 6), "hidden");
  EXPECT_EQ(button(keys.bar(), IDC_VM_SOFTKEY_RIGHT), "shown Next");

  // After resetting and painting, both buttons are hidden.
  keys.resetLabels();
  keys.paintSoftKeys();
  EXPECT_EQ(button(keys.bar(), IDC_VM_SOFTKEY_LEFT).substr(0, 6), "hidden");
  EXPECT_EQ(button(keys.bar(), IDC_VM_SOFTKEY_RIGHT).substr(0, 6), "hidden");
  // A null message is accepted before Destroy.
  keys.setLabel(nullptr);
  keys.Destroy();
  DestroyWindow(owner);
}

}  // namespace
