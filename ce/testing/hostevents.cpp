// Host events for tests (see hostevents.h).
#include "ce/testing/hostevents.h"

#include <unistd.h>

#include "ce/ipc/connection.h"

CeHostEvents::CeHostEvents(const std::string& root) : fd_(vsCeIpc_connectRoot(root)) {}

CeHostEvents::~CeHostEvents() {
  if (fd_ >= 0) close(fd_);
}

uint32_t CeHostEvents::push(CeHostEventKind kind, uint32_t code, uint32_t modifiers, bool repeat, int32_t x,
                            int32_t y) {
  Frame f{FrameKind::HostEvent, request_++, {}};
  f.u32(static_cast<uint32_t>(kind)).u32(code).u32(modifiers).u32(repeat).u32(static_cast<uint32_t>(x));
  f.u32(static_cast<uint32_t>(y));
  Frame answer;
  const char* reason = nullptr;
  if (fd_ < 0 || !vsCeIpc_write(fd_, f) || !vsCeIpc_read(fd_, &answer, &reason) ||
      answer.kind != FrameKind::Reply)
    return ~0u;
  return answer.u32At(0);
}
