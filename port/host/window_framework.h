// The window framework of the host programs: a message map per window
// class, the window procedure that dispatches through it, the menu-bar
// creator and the wait cursor.
//
// One window object per class is registered in a process-wide pointer
// (WindowObject<T>::current); the class's window procedure reaches the
// object only through it. Without a registered object every message is
// answered 0; WM_CREATE stores the window handle in the object before its
// handler runs; a message the map does not hold goes to DefWindowProcW.
#pragma once

#include <cstddef>
#include <map>

#include "ce/user/cursor.h"
#include "ce/user/window.h"

template <class Owner>
class CMessageMap {
 public:
  using Handler = LRESULT (Owner::*)(UINT message, WPARAM wParam, LPARAM lParam);
  void Add(UINT message, Handler handler) { handlers_[message] = handler; }
  // The handler of `message`, or null.
  const Handler* Find(UINT message) const {
    const auto found = handlers_.find(message);
    return found == handlers_.end() ? nullptr : &found->second;
  }
  size_t size() const { return handlers_.size(); }

 private:
  std::map<UINT, Handler> handlers_;
};

// The registered object of a window class T (which has `HWND window` and
// `const CMessageMap<T>& messageMap()`).
template <class T>
struct WindowObject {
  static inline T* current = nullptr;

  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    T* object = current;
    if (object == nullptr) return 0;
    if (message == WM_CREATE) object->window = hwnd;
    if (const auto* handler = object->messageMap().Find(message))
      return (object->**handler)(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

// Creates the menu bar of RCDATA `resourceId` for `owner`; the bar, or 0
// (both also stored in *bar).
HWND CreateMenuBar(HWND* bar, UINT resourceId, HINSTANCE instance, HWND owner);

// The wait cursor of a window: shown on demand, the replaced cursor put
// back when hidden or when the object goes.
class CWaitCursor {
 public:
  // A system cursor (instance ignored) or one of `instance`.
  CWaitCursor(bool showNow, LPCWSTR id, bool systemCursor, HINSTANCE instance = nullptr);
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

  void On();
  void Off();
  bool shown() const { return shown_ != 0; }

 private:
  HCURSOR cursor_ = nullptr;
  HCURSOR previous_ = nullptr;
  uint32_t shown_ = 0;
};
