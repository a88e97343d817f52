// The application object of a host program: the module's instance, the
// handle its resource lookups go to, and the list of windows being created.
//
// Each program has one (gAppObject), initialised with the instance before
// its main window is created and terminated after the message loop. The
// resource handle starts as the instance; a program that loads a language
// library points it there, and every lookup of strings, dialogs, icons and
// menus goes through it.
//
// Windows being created: a window object is entered (a record {object,
// creating thread, next}, owned by the caller and alive until the creating
// call returns) just before the call that creates its window; the window's
// procedure takes the record of its own thread at the first message and so
// binds the new window to the object. Records of several threads may wait
// at once; each thread takes only its own, the latest it entered first.
// The list is guarded by the object's critical section.
#pragma once

#include <cstdint>

#include "ce/core/critical_section.h"
#include "ce/core/windows_types.h"

struct CreateWndData {
  void* object = nullptr;
  DWORD threadId = 0;
  CreateWndData* next = nullptr;
};

class CAppObject {
 public:
  static constexpr uint32_t kVersion = 0x0300;

  // Sets the instance and the resource handle, readies the lock and the
  // empty list. S_OK (the lock cannot fail to be made here).
  HRESULT Init(HINSTANCE instance);
  // Tears the object down; records still entered are forgotten (their
  // owners hold them). Nothing happens without Init.
  void Term();

  uint32_t version() const { return version_; }
  bool initialised() const { return initialised_; }
  HINSTANCE moduleInstance() const { return instance_; }
  HINSTANCE resourceInstance() const { return resourceInstance_; }
  void setResourceInstance(HINSTANCE instance) { resourceInstance_ = instance; }

  // Enters `data` for `object` on the calling thread.
  void AddCreateWndData(CreateWndData* data, void* object);
  // The object the calling thread entered last, its record removed; null
  // when the thread has none.
  void* ExtractCreateWndData();

 private:
  uint32_t version_ = kVersion;
  HINSTANCE instance_ = nullptr;
  HINSTANCE resourceInstance_ = nullptr;
  CRITICAL_SECTION lock_{};
  CreateWndData* creating_ = nullptr;
  bool initialised_ = false;
};

extern CAppObject gAppObject;
