// The network downloader (see net_downloader.h).
#include "port/host/net_downloader.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "ce/base/lasterror.h"
#include "ce/core/event.h"
#include "ce/core/kernel_object.h"
#include "storage/bytebuf.h"

namespace {

// The length of each wait slice between cancel queries, the most a pending read may wait, and the
// one HTTP status that lets the body be read.
constexpr DWORD kSliceMs = 100;
constexpr DWORD kReadLimitMs = 5000;
constexpr DWORD kStatusOk = 200;

class NeverCancel : public NetCancelQuery {
 public:
  int ShouldCancel() override { return 0; }
};

}  // namespace

NetCancelQuery& NetCancelQuery::Never() {
  static NeverCancel never;
  return never;
}

void NetStatusListener::OnProgress(uint32_t, uint32_t) {}
void NetStatusListener::OnStatus(uint32_t) {}

NetStatusListener& NetStatusListener::Silent() {
  static NetStatusListener silent;
  return silent;
}

// A granularity of 0 is raised to 1, so the step computed in Write never divides by zero.
NetBufferSink::NetBufferSink(cByteBuf* target, uint32_t granularity, uint32_t limit)
    : target_(target), granularity_(std::max<uint32_t>(granularity, 1)), limit_(limit) {}

// The old contents are freed first, so a refused or failed Begin leaves the target empty. A known
// length is allocated at once; with limit 4096, a length of 5000 is refused before any allocation.
int NetBufferSink::Begin(uint32_t length, const std::u16string&) {
  target_->Free();
  position_ = 0;
  if (length > limit_) return static_cast<int>(ERROR_INVALID_DATA);
  if (length > 0 && target_->Assign(length, nullptr) == nullptr)
    return static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

int NetBufferSink::Write(const uint8_t* bytes, uint32_t n) {
  // Written as limit_ - position_ so the sum cannot overflow; position_ never exceeds limit_, so
  // the subtraction does not wrap.
  if (n > limit_ - position_) return static_cast<int>(ERROR_INVALID_DATA);
  const uint32_t end = position_ + n;
  if (end > target_->size) {
    // The next step above the end, never past the limit.
    const uint64_t step = (uint64_t{end} / granularity_ + 1) * granularity_;
    // With granularity 4096 and end 5000 the step is (5000 / 4096 + 1) * 4096 = 8192. The 64-bit
    // product avoids wrapping near the top of the range, and the clamp to limit_ still leaves at
    // least end bytes.
    const auto grown = static_cast<uint32_t>(std::min<uint64_t>(step, limit_));
    if (target_->Assign(grown, nullptr) == nullptr) {
      position_ = 0;
      return static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
    }
  }
  std::copy(bytes, bytes + n, target_->data + position_);
  position_ = end;
  return 0;
}

// When nothing was written the buffer is freed; otherwise a buffer sized by a known length or a
// growth step is cut to the bytes written, e.g. 8192 allocated and 5000 written gives 5000.
void NetBufferSink::End() {
  if (position_ == 0)
    target_->Free();
  else if (position_ != target_->size)
    target_->Assign(position_, nullptr);  // shrinking keeps the bytes
}

NetDownloader::NetDownloader(NetCancelQuery& cancel, NetStatusListener& listener)
    : cancel_(&cancel), listener_(&listener) {
  // Both events are auto-reset and start unsignalled; if either is not made, Download answers
  // ERROR_NOT_ENOUGH_MEMORY.
  requestComplete_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  cancelled_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

NetDownloader::~NetDownloader() { Close(); }

void NetDownloader::CloseHandles() {
  // Closing the URL handle waits for a call pending on the worker, whose
  // buffer lives in Download.
  if (HINTERNET url = url_.exchange(nullptr)) InternetCloseHandle(url);
  // The session is closed after the URL handle opened from it.
  if (session_ != nullptr) InternetCloseHandle(session_);
  session_ = nullptr;
}

void NetDownloader::Close() {
  // The callback is removed first, so the statuses raised while the handles close are not reported
  // to this object.
  if (session_ != nullptr) InternetSetStatusCallbackW(session_, nullptr);
  CloseHandles();
  if (requestComplete_ != nullptr) CloseHandle(requestComplete_);
  if (cancelled_ != nullptr) CloseHandle(cancelled_);
  requestComplete_ = nullptr;
  cancelled_ = nullptr;
}

// context is the this pointer given to InternetOpenUrlW; calls without one are ignored. A cancel
// seen here signals the cancelled event instead of reporting the status, so WaitComplete wakes at
// once rather than at its next slice.
void NetDownloader::StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, void* information,
                                   DWORD length) {
  auto* self = reinterpret_cast<NetDownloader*>(context);
  if (self == nullptr) return;
  if (self->cancel_->ShouldCancel() == 1)
    SetEvent(self->cancelled_);
  else
    self->listener_->OnStatus(status);
  const auto* result =
      length >= sizeof(INTERNET_ASYNC_RESULT) ? static_cast<INTERNET_ASYNC_RESULT*>(information) : nullptr;
  // The handle is kept even while cancelling, so that it is closed.
  if (status == INTERNET_STATUS_HANDLE_CREATED && result != nullptr) {
    auto created = reinterpret_cast<HINTERNET>(result->dwResult);
    // The exchange lets the caller thread read url_ at any time; a different handle held before is
    // closed so none is left open.
    HINTERNET old = self->url_.exchange(created);
    if (old != nullptr && old != created) InternetCloseHandle(old);
  } else if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    // A completion whose result is too short still wakes the waiter, with
    // ERROR_INTERNET_INTERNAL_ERROR as its error.
    self->completionError_ = result != nullptr ? result->dwError : ERROR_INTERNET_INTERNAL_ERROR;
    SetEvent(self->requestComplete_);
  }
}

// Each pass waits at most one slice: for limit 250 the slices are 100, 100 and 50, and the fourth
// pass answers ERROR_INTERNET_TIMEOUT. The cancel query is asked between slices, so a cancel is
// noticed within 100 ms.
DWORD NetDownloader::WaitComplete(DWORD limit) {
  const HANDLE events[2] = {requestComplete_, cancelled_};
  for (DWORD waited = 0;; waited += kSliceMs) {
    if (limit != INFINITE && waited >= limit) return ERROR_INTERNET_TIMEOUT;
    const DWORD slice = limit == INFINITE ? kSliceMs : std::min(kSliceMs, limit - waited);
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, slice);
    if (woken == WAIT_OBJECT_0) return 0;
    if (woken == WAIT_OBJECT_0 + 1) return ERROR_CANCELLED;
    if (woken != WAIT_TIMEOUT) {
      const DWORD error = GetLastError();
      return error != 0 ? error : ERROR_INVALID_HANDLE;
    }
    if (cancel_->ShouldCancel() == 1) return ERROR_CANCELLED;
  }
}

// Leftover handles are closed and both events reset, so a stale signal cannot end the first wait.
// The read buffer lives here until the final CloseHandles, which waits for a pending read into it.
DWORD NetDownloader::Download(const WCHAR* url, NetSink& sink, uint32_t blockSize) {
  if (requestComplete_ == nullptr || cancelled_ == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  if (url == nullptr || blockSize == 0) return ERROR_INVALID_PARAMETER;
  CloseHandles();
  ResetEvent(requestComplete_);
  ResetEvent(cancelled_);
  cByteBuf block;
  const DWORD result = Fetch(url, sink, blockSize, &block);
  CloseHandles();
  return result;
}

// Every early return leaves the closing of handles to Download.
DWORD NetDownloader::Fetch(const WCHAR* url, NetSink& sink, uint32_t blockSize, cByteBuf* block) {
  session_ =
      InternetOpenW(u"NetDownloader", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, INTERNET_FLAG_ASYNC);
  if (session_ == nullptr) return GetLastError();
  InternetSetStatusCallbackW(session_, StatusCallback);

  // Cleared before the request, so an earlier download's completion error is not read.
  completionError_ = 0;
  HINTERNET opened =
      InternetOpenUrlW(session_, url, nullptr, 0, INTERNET_FLAG_RELOAD, reinterpret_cast<DWORD_PTR>(this));
  // A synchronous success gives the handle directly; on ERROR_IO_PENDING the handle arrives
  // through HANDLE_CREATED and the outcome through REQUEST_COMPLETE.
  if (opened != nullptr) {
    url_ = opened;
  } else {
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return error != 0 ? error : ERROR_INTERNET_INTERNAL_ERROR;
    if (const DWORD waited = WaitComplete(INFINITE)) return waited;
    if (const DWORD failed = completionError_) return failed;
  }
  HINTERNET request = url_;

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
    return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  // Any other status, such as 404, becomes the answer itself.
  if (status != kStatusOk) return status;
  DWORD length = 0;
  size = sizeof length;
  // A missing Content-Length gives 0, the unknown-length mode, in which reading stops only at a
  // zero-byte read.
  if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr))
    length = 0;
  // 256 characters are offered and the size comes back in bytes, so 40 bytes resize the text to 20
  // characters; a longer or absent type is passed on empty.
  std::u16string type(256, u'\0');
  size = static_cast<DWORD>(type.size() * sizeof(WCHAR));
  if (HttpQueryInfoW(request, HTTP_QUERY_CONTENT_TYPE, type.data(), &size, nullptr))
    type.resize(size / sizeof(WCHAR));
  else
    type.clear();
  if (const int begun = sink.Begin(length, type)) return static_cast<DWORD>(begun);

  if (block->Assign(blockSize, nullptr) == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  if (cancel_->ShouldCancel() == 1) return ERROR_CANCELLED;
  uint32_t total = 0;
  for (;;) {
    DWORD got = 0;
    // Cleared so that a zero-byte read with no error set can be told apart below and answered with
    // ERROR_INTERNET_CONNECTION_RESET.
    SetLastError(0);
    if (!InternetReadFile(request, block->data, blockSize, &got)) {
      const DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) return error != 0 ? error : ERROR_INTERNET_INTERNAL_ERROR;
      if (const DWORD waited = WaitComplete(kReadLimitMs)) return waited;
      if (const DWORD failed = completionError_) return failed;
    }
    // A zero-byte read ends a body of unknown length; with a known length it means the body
    // stopped short.
    if (got == 0) {
      if (length == 0) break;
      const DWORD error = GetLastError();
      return error != 0 ? error : ERROR_INTERNET_CONNECTION_RESET;
    }
    if (const int written = sink.Write(block->data, got)) return static_cast<DWORD>(written);
    total += got;
    listener_->OnProgress(total, length);
    if (cancel_->ShouldCancel() == 1) return ERROR_CANCELLED;
    // With a known length, reading stops once it is reached, without waiting for a zero-byte read.
    if (length != 0 && total >= length) break;
  }
  // End runs only on success; after a failure the sink stays as Begin and Write left it.
  sink.End();
  return 0;
}

namespace {

struct InternetStatusNameEntry {
  uint32_t code;
  const WCHAR* name;
};

// The entries must number 26 and rise strictly by code, as the check below enforces at compile
// time.
constexpr InternetStatusNameEntry kInternetStatusNames[] = {
    {INTERNET_STATUS_RESOLVING_NAME, u"INTERNET_STATUS_RESOLVING_NAME"},
    {INTERNET_STATUS_NAME_RESOLVED, u"INTERNET_STATUS_NAME_RESOLVED"},
    {INTERNET_STATUS_CONNECTING_TO_SERVER, u"INTERNET_STATUS_CONNECTING_TO_SERVER"},
    {INTERNET_STATUS_CONNECTED_TO_SERVER, u"INTERNET_STATUS_CONNECTED_TO_SERVER"},
    {INTERNET_STATUS_SENDING_REQUEST, u"INTERNET_STATUS_SENDING_REQUEST"},
    {INTERNET_STATUS_REQUEST_SENT, u"INTERNET_STATUS_REQUEST_SENT"},
    {INTERNET_STATUS_RECEIVING_RESPONSE, u"INTERNET_STATUS_RECEIVING_RESPONSE"},
    {INTERNET_STATUS_RESPONSE_RECEIVED, u"INTERNET_STATUS_RESPONSE_RECEIVED"},
    {INTERNET_STATUS_CTL_RESPONSE_RECEIVED, u"INTERNET_STATUS_CTL_RESPONSE_RECEIVED"},
    {INTERNET_STATUS_PREFETCH, u"INTERNET_STATUS_PREFETCH"},
    {INTERNET_STATUS_CLOSING_CONNECTION, u"INTERNET_STATUS_CLOSING_CONNECTION"},
    {INTERNET_STATUS_CONNECTION_CLOSED, u"INTERNET_STATUS_CONNECTION_CLOSED"},
    {INTERNET_STATUS_HANDLE_CREATED, u"INTERNET_STATUS_HANDLE_CREATED"},
    {INTERNET_STATUS_HANDLE_CLOSING, u"INTERNET_STATUS_HANDLE_CLOSING"},
    {INTERNET_STATUS_DETECTING_PROXY, u"INTERNET_STATUS_DETECTING_PROXY"},
    {INTERNET_STATUS_REQUEST_COMPLETE, u"INTERNET_STATUS_REQUEST_COMPLETE"},
    {INTERNET_STATUS_REDIRECT, u"INTERNET_STATUS_REDIRECT"},
    {INTERNET_STATUS_INTERMEDIATE_RESPONSE, u"INTERNET_STATUS_INTERMEDIATE_RESPONSE"},
    {INTERNET_STATUS_USER_INPUT_REQUIRED, u"INTERNET_STATUS_USER_INPUT_REQUIRED"},
    {INTERNET_STATUS_STATE_CHANGE, u"INTERNET_STATUS_STATE_CHANGE"},
    {INTERNET_STATUS_COOKIE_SENT, u"INTERNET_STATUS_COOKIE_SENT"},
    {INTERNET_STATUS_COOKIE_RECEIVED, u"INTERNET_STATUS_COOKIE_RECEIVED"},
    {INTERNET_STATUS_PRIVACY_IMPACTED, u"INTERNET_STATUS_PRIVACY_IMPACTED"},
    {INTERNET_STATUS_P3P_HEADER, u"INTERNET_STATUS_P3P_HEADER"},
    {INTERNET_STATUS_P3P_POLICYREF, u"INTERNET_STATUS_P3P_POLICYREF"},
    {INTERNET_STATUS_COOKIE_HISTORY, u"INTERNET_STATUS_COOKIE_HISTORY"},
};

constexpr bool lInCodeOrder() {
  for (size_t i = 1; i < std::size(kInternetStatusNames); ++i)
    if (kInternetStatusNames[i - 1].code >= kInternetStatusNames[i].code) return false;
  return true;
}
static_assert(std::size(kInternetStatusNames) == 26 && lInCodeOrder(), "each status once, in code order");

}  // namespace

// The table is searched linearly; an unlisted code comes back as its decimal digits, widened
// character by character.
std::u16string InternetStatusName(uint32_t code) {
  for (const InternetStatusNameEntry& entry : kInternetStatusNames)
    if (entry.code == code) return entry.name;
  const std::string digits = std::to_string(code);
  return std::u16string(digits.begin(), digits.end());
}
