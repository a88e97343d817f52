// The application object (see app_object.h).
#include "port/host/app_object.h"

#include "ce/core/thread.h"

CAppObject gAppObject;

// Init must run before AddCreateWndData or ExtractCreateWndData, which use the critical section
// set up here.
HRESULT CAppObject::Init(HINSTANCE instance) {
  version_ = kVersion;
  instance_ = instance;
  resourceInstance_ = instance;
  creating_ = nullptr;
  InitializeCriticalSection(&lock_);
  initialised_ = true;
  return S_OK;
}

void CAppObject::Term() {
  // The flag makes a second Term do nothing, so the critical section is deleted only once.
  if (!initialised_) return;
  initialised_ = false;
  DeleteCriticalSection(&lock_);
  creating_ = nullptr;
  instance_ = nullptr;
  resourceInstance_ = nullptr;
}

void CAppObject::AddCreateWndData(CreateWndData* data, void* object) {
  data->object = object;
  data->threadId = GetCurrentThreadId();
  EnterCriticalSection(&lock_);
  // Records go in at the head, newest first, and each must stay alive until its thread extracts
  // it.
  data->next = creating_;
  creating_ = data;
  LeaveCriticalSection(&lock_);
}

void* CAppObject::ExtractCreateWndData() {
  const DWORD self = GetCurrentThreadId();
  void* object = nullptr;
  EnterCriticalSection(&lock_);
  // Walking by link pointer unlinks the newest record of this thread in place, the head included;
  // null when it has none.
  for (CreateWndData** link = &creating_; *link != nullptr; link = &(*link)->next) {
    if ((*link)->threadId == self) {
      object = (*link)->object;
      *link = (*link)->next;
      break;
    }
  }
  LeaveCriticalSection(&lock_);
  return object;
}
