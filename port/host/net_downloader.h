// NetDownloader: one URL fetched over HTTP with the Internet library in
// asynchronous mode, its body handed to a sink block by block. The test
// installer of Vostel_VM and the over-the-air installer of Vostel_AMS use
// it.
//
//   caller thread                          request worker (wininet)
//   Download ── InternetOpenUrlW ─► 997    HANDLE_CREATED: keeps the handle
//       wait: request-complete | cancel    ... statuses ─► listener slot 1
//            (100 ms slices, cancel asked) REQUEST_COMPLETE: its error,
//   status 200? begin(length, type)          request-complete event
//   loop: InternetReadFile (997: wait, at most 5000 ms in 100 ms slices)
//         write ─► sink; progress ─► listener slot 0; cancel asked
//   end; both handles closed before Download returns
//
// Answers: 0; ERROR_CANCELLED (1223) when the cancel query said so; the
// final HTTP status when it is not 200; ERROR_INTERNET_TIMEOUT when a read
// stalls 5000 ms; 12031 for a body shorter than its length when the layer
// names no error; else the error of the failing call, the sink's answer or
// the failed wait's error. Never 0 for a failure.
//
// The status callback runs on the request's worker: it touches the two
// events, the URL handle and the completion's error, and calls the cancel
// query and the listener, which must tolerate that thread. The handles are
// closed (which waits for a pending call of the worker) before Download
// returns, so no callback outlives it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ce/core/windows_types.h"
#include "ce/inet/wininet.h"

class cByteBuf;

// Asked before the first block, after each block and during waits.
class NetCancelQuery {
 public:
  virtual ~NetCancelQuery() = default;
  // 1 when the download must stop.
  virtual int ShouldCancel() = 0;
  // Answers 0, always.
  static NetCancelQuery& Never();
};

class NetStatusListener {
 public:
  virtual ~NetStatusListener() = default;
  // Slot 0: after each block has reached the sink (length 0 when unknown).
  virtual void OnProgress(uint32_t received, uint32_t length);
  // Slot 1: every Internet status code, on the Internet library's thread.
  virtual void OnStatus(uint32_t code);
  // Does nothing.
  static NetStatusListener& Silent();
};

class NetSink {
 public:
  virtual ~NetSink() = default;
  // length 0 when unknown; type as the server gave it (empty when none).
  // 0 goes on; any other value ends the download with it.
  virtual int Begin(uint32_t length, const std::u16string& type) = 0;
  // 0, or the error that ends the download.
  virtual int Write(const uint8_t* bytes, uint32_t n) = 0;
  virtual void End() = 0;
};

// Collects the body in a cByteBuf, at most `limit` bytes: a longer known
// length, or growth past the limit, answers ERROR_INVALID_DATA (13); a
// failed allocation ERROR_NOT_ENOUGH_MEMORY (8). A known length sizes the
// buffer at once; otherwise it grows in steps of the granularity. End
// leaves the buffer exactly the bytes written.
class NetBufferSink : public NetSink {
 public:
  NetBufferSink(cByteBuf* target, uint32_t granularity, uint32_t limit);
  int Begin(uint32_t length, const std::u16string& type) override;
  int Write(const uint8_t* bytes, uint32_t n) override;
  void End() override;

 private:
  cByteBuf* target_;
  uint32_t granularity_;
  uint32_t limit_;
  uint32_t position_ = 0;
};

class NetDownloader {
 public:
  NetDownloader(NetCancelQuery& cancel = NetCancelQuery::Never(),
                NetStatusListener& listener = NetStatusListener::Silent());
  virtual ~NetDownloader();
  NetDownloader(const NetDownloader&) = delete;
  NetDownloader& operator=(const NetDownloader&) = delete;

  // See the head of this file; blockSize bytes per read (4096 from both
  // installers).
  DWORD Download(const WCHAR* url, NetSink& sink, uint32_t blockSize);
  // Removes the status callback, closes both events and both handles.
  void Close();

 private:
  static void StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, void* information,
                             DWORD length);
  DWORD Fetch(const WCHAR* url, NetSink& sink, uint32_t blockSize, cByteBuf* block);
  // Waits for the request-complete event in 100 ms slices, asking the
  // cancel query after each: 0 (then the completion's error), 1223, the
  // failed wait's error or ERROR_INTERNET_TIMEOUT after `limit` ms
  // (INFINITE: none).
  DWORD WaitComplete(DWORD limit);
  void CloseHandles();

  HINTERNET session_ = nullptr;
  std::atomic<HINTERNET> url_{nullptr};
  HANDLE requestComplete_ = nullptr;  // auto-reset
  HANDLE cancelled_ = nullptr;        // auto-reset
  std::atomic<DWORD> completionError_{0};
  NetCancelQuery* cancel_;
  NetStatusListener* listener_;
};

// The name of an Internet status code's constant
// ("INTERNET_STATUS_REQUEST_COMPLETE", from a table of the 26 codes), or
// the code in decimal.
std::u16string InternetStatusName(uint32_t code);
