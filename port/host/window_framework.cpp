// The menu-bar creator and the wait cursor (see window_framework.h).
#include "port/host/window_framework.h"

#include "ce/ui/menubar.h"

HWND CreateMenuBar(HWND* bar, UINT resourceId, HINSTANCE instance, HWND owner) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  info.nToolBarId = resourceId;
  info.hInstRes = instance;
  *bar = SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
  // A failed creation stores and returns null, so callers may test either the result or *bar.
  return *bar;
}

CWaitCursor::CWaitCursor(bool showNow, LPCWSTR id, bool systemCursor, HINSTANCE instance)
    : cursor_(LoadCursorW(systemCursor ? nullptr : instance, id)) {
  if (showNow) On();
}

CWaitCursor::~CWaitCursor() { Off(); }

void CWaitCursor::On() {
  // These guards keep On and Off idempotent; without them a second On would save the wait cursor
  // itself as the one to restore.
  if (shown_ != 0) return;
  previous_ = SetCursor(cursor_);
  shown_ = 1;
}

void CWaitCursor::Off() {
  if (shown_ == 0) return;
  SetCursor(previous_);
  shown_ = 0;
}
