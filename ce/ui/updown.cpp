// The up-down control (see updown.h): its buddy in the window's first extra
// LONG (window handles are 32-bit values).
#include "ce/ui/updown.h"

#include <mutex>

#include "ce/gdi/dc.h"
#include "ce/gdi/objects.h"
#include "ce/ui/listbox.h"

namespace {

// Byte offset of the buddy among the window's extra bytes; registration reserves 4 of them
// (cbWndExtra), so one LONG at offset 0.
constexpr int kBuddyField = 0;

// The stored LONG is widened through uint32_t, not sign-extended, so a handle with its top bit set
// reads back as the same value that was stored.
HWND buddyOf(HWND hwnd) {
  return reinterpret_cast<HWND>(
      static_cast<uintptr_t>(static_cast<uint32_t>(GetWindowLongW(hwnd, kBuddyField))));
}

LRESULT upDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Unhooks the previous buddy first, so at most one list box points at this spinner; a null
    // wParam only detaches.
    case UDM_SETBUDDY: {
      const HWND previous = buddyOf(hwnd);
      if (previous != nullptr) vsCeListBox_setSpinner(previous, nullptr);
      const auto buddy = reinterpret_cast<HWND>(wParam);
      SetWindowLongW(hwnd, kBuddyField,
                     static_cast<LONG>(reinterpret_cast<uintptr_t>(vsCeWindow_canonical(buddy))));
      if (buddy != nullptr) vsCeListBox_setSpinner(buddy, hwnd);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_PAINT: {  // the class brush erases it
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(buddyOf(hwnd));
    // Clears the list box's link so it keeps no handle to this destroyed up-down.
    case WM_DESTROY:
      if (HWND buddy = buddyOf(hwnd)) vsCeListBox_setSpinner(buddy, nullptr);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void vsCeUpDown_register() {
  // call_once registers the class a single time, even when the first calls race on several
  // threads.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = upDownProc;
    wc.cbWndExtra = 4;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = u"msctls_updown32";
    RegisterClassW(&wc);
  });
}
