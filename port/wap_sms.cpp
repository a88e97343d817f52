// WapSmsImpl and the SMS porting functions over SentrelLib (see
// wap_sms.h and jk_wma.h).
#include "port/wap_sms.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "ce/core/clock.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "port/host/ojthread.h"
#include "port/jk_wma.h"
#include "port/trace.h"
#include "port/vm_clock.h"
#include "port/vm_window.h"
#include "port/wma_text.h"
#include "sentrel/client/sentrellib.h"
#include "sentrel/common/errors.h"
#include "vm/services/events/event_posters.h"

namespace {

// Connection ids are drawn from 1 to kMaxId, and newId makes at most kMaxId draws.
constexpr int32_t kMaxId = 32767;
// openPort retries only while Sentrel_OpenPort answers 0: four tries spaced kPollMs apart, so at
// most 300 ms of waiting.
constexpr int kOpenTries = 4;
// The interval of the reader's passes, of each sender's completion checks and of its retried
// posts.
constexpr DWORD kPollMs = 100;
constexpr DWORD kReaderEndMs = 5000;

// Set once the host finished the messaging: senders stop retrying.
std::atomic<bool> gEnded{false};

// Needs a zero-terminated string; it counts the units up to the terminator and converts them to
// UTF-8.
std::string narrow(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return vsWmaText_toUtf8(reinterpret_cast<const uint16_t*>(text), n);
}

// Sentrel's text for an error code, as UTF-8 for the traces.
std::string errorName(int code) { return narrow(Sentrel_GetErrorString(code)); }

// Only server connections are receiving. Each of them owns an open Sentrel port and one reader
// entry.
struct WmaConnection {
  int32_t id;
  std::string host;  // empty for a server connection
  int32_t port;      // -1 when the URL has none
  bool receiving;
};

// port is the server port the message arrived on; the reader's queue is searched by it.
struct WmaMessage {
  uint32_t type;
  std::string address;
  int64_t sendTime;
  std::vector<uint8_t> payload;
  uint16_t port;
};

// Posts an event: true when the VM took it.
bool post(int32_t id, int32_t kind) { return AmNotifyWmaEvent(id, kind, 0) == 1; }

// One thread polls every server port. portsLock_ guards ports_, queueLock_ guards queue_, and
// stopLock_ guards stop_. pass() takes queueLock_ while holding portsLock_, and peek, take and
// queuedFor take only queueLock_.
class ReaderThread : public OJThread {
 public:
  ReaderThread() : OJThread(u"WapSmsImpl::ReaderThread", false) {}

  // A new entry has no refused arrivals.
  void addPort(int32_t id, uint16_t port) {
    std::lock_guard<std::mutex> guard(portsLock_);
    ports_.push_back({id, port, 0});
  }
  // Removes the first entry for the port. Messages already queued for it stay in queue_.
  void removePort(uint16_t port) {
    std::lock_guard<std::mutex> guard(portsLock_);
    for (auto i = ports_.begin(); i != ports_.end(); ++i)
      if (i->port == port) {
        ports_.erase(i);
        return;
      }
  }

  // The oldest message of the port: copied out (info) or taken (receive).
  bool peek(uint16_t port, WmaMessage* out) {
    std::lock_guard<std::mutex> guard(queueLock_);
    for (const WmaMessage& m : queue_)
      if (m.port == port) {
        *out = m;
        return true;
      }
    return false;
  }
  bool take(uint16_t port, WmaMessage* out) {
    std::lock_guard<std::mutex> guard(queueLock_);
    for (auto i = queue_.begin(); i != queue_.end(); ++i)
      if (i->port == port) {
        *out = std::move(*i);
        queue_.erase(i);
        return true;
      }
    return false;
  }
  uint32_t queuedFor(uint16_t port) {
    std::lock_guard<std::mutex> guard(queueLock_);
    uint32_t n = 0;
    for (const WmaMessage& m : queue_)
      if (m.port == port) ++n;
    return n;
  }

  // Stops the thread and waits for its end: true when it ended (or never
  // ran), and then its queue is freed.
  bool finish() {
    // A reader that never started has nothing to stop.
    if (state() == kNone && threadHandle() == nullptr) return true;
    TracePrintfA("ReaderThread::Finish()\n");
    {
      // stop_ is set under stopLock_ before notifying, so the wait_for predicate in run() cannot
      // miss it.
      std::lock_guard<std::mutex> guard(stopLock_);
      stop_ = true;
    }
    stopChanged_.notify_all();
    // On timeout the queue is kept and false is returned, so WapSmsImpl stays unfinished.
    if (WaitForSingleObject(threadHandle(), kReaderEndMs) != WAIT_OBJECT_0) {
      TracePrintfA("WaitForSingleObject( hThreadFinished) failed\n");
      return false;
    }
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.clear();
    return true;
  }

 protected:
  // Stop is checked before each pass. Between passes the thread waits up to kPollMs, and finish()
  // wakes it at once.
  void run() override {
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(stopLock_);
        if (stop_) return;
      }
      pass();
      std::unique_lock<std::mutex> guard(stopLock_);
      if (stopChanged_.wait_for(guard, std::chrono::milliseconds(kPollMs), [this] { return stop_; })) return;
    }
  }
  void finalize() override {}

 private:
  struct Pair {
    int32_t id;
    uint16_t port;
    uint32_t unposted;  // arrivals whose event the VM refused
  };

  // Holds portsLock_ for the whole pass, so addPort and removePort wait for it. For each port,
  // refused arrivals are reposted first. At most one message is then taken per port per pass, and
  // only while that port's queue is below kWapSmsQueueLimit and Sentrel reports one waiting
  // (status 1).
  void pass() {
    std::lock_guard<std::mutex> guard(portsLock_);
    for (Pair& p : ports_) {
      while (p.unposted > 0 && post(p.id, kJkWmaEventReceived)) --p.unposted;
      if (queuedFor(p.port) >= kWapSmsQueueLimit || Sentrel_CheckRecvStatus(p.port) != 1) continue;
      TracePrintfA("ReaderThread#1 HasRecvMsg port=%d\n", p.port);
      WapMsg raw;
      if (Sentrel_GetRecvMsg(p.port, &raw) != 1) continue;
      WmaText text = vsWmaText_read(raw.payload.data(), raw.payload.size());
      WmaMessage m{text.type, "sms://" + narrow(raw.sourceAddress), text.sendTime, std::move(text.payload),
                   p.port};
      {
        std::lock_guard<std::mutex> q(queueLock_);
        queue_.push_back(std::move(m));
      }
      // While earlier arrivals are still unposted, a new one only adds to the count, so events are
      // not posted out of order. Example: with unposted 1, a new arrival makes 2, and a later pass
      // posts both.
      if (p.unposted > 0 || !post(p.id, kJkWmaEventReceived)) ++p.unposted;
    }
  }

  std::mutex portsLock_;
  std::vector<Pair> ports_;
  std::mutex queueLock_;
  std::deque<WmaMessage> queue_;
  std::mutex stopLock_;
  std::condition_variable stopChanged_;
  bool stop_ = false;
};

// One thread per accepted send, and it owns the send's source port. It polls until Sentrel
// finishes the send, closes the port, and posts a sent or failed event. The post is retried until
// the VM takes it or messaging has ended.
class SenderThread : public OJThread {
 public:
  SenderThread(uint16_t sourcePort, int32_t id, int32_t destinationPort, std::string phone)
      : OJThread(u"WapSmsImpl::SenderThread", true),
        sourcePort_(sourcePort),
        id_(id),
        destinationPort_(destinationPort),
        phone_(std::move(phone)) {}

 protected:
  void run() override {
    TracePrintfA("SenderThread 0x%08X\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(threadHandle())));
    int answer;
    // 0 and SentrelError_WapWorkerTimeout mean the send is still pending. Any other answer ends
    // the wait, and only 1 counts as sent.
    while ((answer = Sentrel_IsSendFinished(sourcePort_)) == 0 || answer == SentrelError_WapWorkerTimeout)
      Sleep(kPollMs);
    TracePrintfA("Send finished: SrcPort=%d nDstPhone=%s nDstPort=%d nErr=%s\n", sourcePort_, phone_.c_str(),
                 destinationPort_, errorName(answer).c_str());
    const int closed = Sentrel_ClosePort(sourcePort_);
    if (closed != 1) TracePrintfA("ClosePort(), nErr=%d\n", closed);
    const int32_t kind = answer == 1 ? kJkWmaEventSent : kJkWmaEventFailed;
    while (!post(id_, kind) && !gEnded.load()) Sleep(kPollMs);
  }
  void finalize() override {}

 private:
  uint16_t sourcePort_;
  int32_t id_;
  int32_t destinationPort_;
  std::string phone_;
};

// The single instance made by impl(). connections_ holds the open connections, of which at most
// one has an empty host (the server).
class WapSmsImpl {
 public:
  int32_t open(const uint8_t* url, int32_t length, int32_t* id);
  int32_t close(int32_t id);
  int32_t send(int32_t id, const JkWmaMessage* m);
  int32_t info(int32_t id, JkWmaMessage* r);
  int32_t receive(int32_t id, JkWmaMessage* r);
  int32_t permitted(int32_t id);
  // gEnded is set first, so senders stop retrying their posts. finished_ becomes true only when
  // the reader ended, and from then on open and send are refused.
  void finish() {
    gEnded.store(true);
    finished_ = reader_.finish();
  }
  uint32_t queuedFor(uint16_t port) { return reader_.queuedFor(port); }

 private:
  WmaConnection* find(int32_t id) {
    for (WmaConnection& c : connections_)
      if (c.id == id) return &c;
    return nullptr;
  }
  int32_t newId();
  bool openPort(int32_t id, uint16_t port);

  std::vector<WmaConnection> connections_;
  bool seeded_ = false;
  bool finished_ = false;
  ReaderThread reader_;
};

// Seeds rand once from the tick count. Draws that hit an id in use are retried, and 0 is returned
// when every draw hit one, which open refuses.
int32_t WapSmsImpl::newId() {
  if (!seeded_) {
    std::srand(GetTickCount());
    seeded_ = true;
  }
  for (int32_t draw = 0; draw < kMaxId; ++draw) {
    const int32_t id = std::rand() % kMaxId + 1;
    if (find(id) == nullptr) return id;
  }
  return 0;
}

bool WapSmsImpl::openPort(int32_t id, uint16_t port) {
  int answer = 0;
  // Stops at the first nonzero answer. Example: answers 0, 0, 1 open the port on the third try,
  // after 200 ms.
  for (int i = 0; i < kOpenTries && answer == 0; ++i) {
    if (i > 0) Sleep(kPollMs);
    answer = Sentrel_OpenPort(port, VmWndGetHandle());
  }
  if (answer < 1) TracePrintfA("failed to openPort() port=%d\n", port);
  // Only 1 counts as opened; any other nonzero answer is also refused here.
  if (answer != 1) {
    TracePrintfA("SentrelError=%s\n", errorName(answer).c_str());
    return false;
  }
  // The port is added before the reader starts, so its first pass sees it. If the reader cannot
  // start, both steps are undone.
  reader_.addPort(id, port);
  if (reader_.state() != OJThread::kRunning && reader_.start(2) != 1) {
    reader_.removePort(port);
    Sentrel_ClosePort(port);
    return false;
  }
  return true;
}

int32_t WapSmsImpl::open(const uint8_t* url, int32_t length, int32_t* id) {
  *id = -1;
  if (url == nullptr || length < 0) return kJkWmaError;
  const std::string text(reinterpret_cast<const char*>(url), static_cast<size_t>(length));
  TracePrintfA("JkWmaOpen url = %s\n", text.c_str());
  WmaUrl parsed;
  // After finish(), every open is refused.
  if (finished_ || !vsWmaUrl_parse(text.data(), text.size(), &parsed)) return kJkWmaError;
  if (parsed.server()) {
    if (vsWmaUrl_isReservedPort(parsed.port)) return kJkWmaReserved;
    // Client connections always have a phone, so an empty host marks the one server connection.
    for (const WmaConnection& c : connections_)
      if (c.host.empty()) return kJkWmaError;  // one server connection per VM
  }
  // The id is drawn before the port opens, because the reader's entry posts this id's arrival
  // events.
  const int32_t newOne = newId();
  if (newOne == 0) return kJkWmaError;
  if (parsed.server() && !openPort(newOne, static_cast<uint16_t>(parsed.port))) return kJkWmaError;
  // receiving is true only for a server connection.
  connections_.push_back({newOne, parsed.phone, parsed.port, parsed.server()});
  *id = newOne;
  return kJkWmaOk;
}

// An unknown id still answers kJkWmaOk. A server connection also drops its reader entry and closes
// its Sentrel port.
int32_t WapSmsImpl::close(int32_t id) {
  for (auto i = connections_.begin(); i != connections_.end(); ++i) {
    if (i->id != id) continue;
    if (i->receiving) {
      reader_.removePort(static_cast<uint16_t>(i->port));
      Sentrel_ClosePort(static_cast<uint16_t>(i->port));
    }
    connections_.erase(i);
    break;
  }
  return kJkWmaOk;
}

int32_t WapSmsImpl::send(int32_t id, const JkWmaMessage* m) {
  if (find(id) == nullptr || m == nullptr || !m->address || m->addressLength < 0 || finished_)
    return kJkWmaError;
  std::string payload;
  // Any type other than binary is sent as text.
  const bool binary = m->type == static_cast<int32_t>(kWmaTypeBinary);
  if (binary && m->binary && m->binaryLength > 0)
    payload.assign(reinterpret_cast<const char*>(m->binary.get()), static_cast<size_t>(m->binaryLength));
  else if (!binary && m->text && m->textLength > 0)
    payload = vsWmaText_toUtf8(m->text.get(), static_cast<size_t>(m->textLength));
  // Checked before any Sentrel call, so an oversize payload opens no port.
  if (payload.size() > kWmaMaxPayload) return kJkWmaError;
  int64_t time;
  if (m->timeAvailable != 0) {
    // The VM's time comes in two 32-bit halves: high shifted left 32, OR low.
    time = static_cast<int64_t>(uint64_t{m->timeHigh} << 32 | m->timeLow);
  } else {
    uint32_t high = 0;
    uint32_t low = 0;
    JkGetCurrentTimeMillis(&high, &low);
    time = static_cast<int64_t>(uint64_t{high} << 32 | low);
  }
  const std::vector<uint8_t> text =
      vsWmaText_write(binary ? kWmaTypeBinary : kWmaTypeText, time,
                      reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  WmaUrl to;
  // The destination must have both a phone and a port.
  if (!vsWmaUrl_parse(reinterpret_cast<const char*>(m->address.get()), static_cast<size_t>(m->addressLength),
                      &to) ||
      to.port < 0 || to.server())
    return kJkWmaError;
  if (vsWmaUrl_isReservedPort(to.port)) return kJkWmaReserved;
  // An answer below 1 is an error code.
  const int source = Sentrel_FindFreePort();
  if (source < 1) {
    TracePrintfA("SentrelError=%s\n", errorName(source).c_str());
    return kJkWmaError;
  }
  const uint16_t sourcePort = static_cast<uint16_t>(source);
  // Each send opens its own free source port. Every failure after this point closes it again.
  const int opened = Sentrel_OpenPort(sourcePort, VmWndGetHandle());
  if (opened != 1) {
    TracePrintfA("SentrelError=%s\n", errorName(opened).c_str());
    return kJkWmaError;
  }
  // The parsed phone is widened byte by byte to UTF-16 for Sentrel.
  const std::u16string phone(to.phone.begin(), to.phone.end());
  const int sent = Sentrel_Send(sourcePort, phone.c_str(), static_cast<uint16_t>(to.port), text.data(),
                                static_cast<DWORD>(text.size()));
  if (sent == 1) {
    // On success the sender thread owns the source port and closes it when the send ends.
    auto* sender = new (std::nothrow) SenderThread(sourcePort, id, to.port, to.phone);
    if (sender != nullptr && sender->start(2) == 1) return kJkWmaOk;
    delete sender;
  } else {
    TracePrintfA("Cannot send Wap-Sms message srcPort=%d DstPhone=%s nDstPort=%d nErr=%s\n", sourcePort,
                 to.phone.c_str(), to.port, errorName(sent).c_str());
  }
  Sentrel_ClosePort(sourcePort);
  return kJkWmaError;
}

// Reports the oldest message's type and lengths without taking it. The text length is the UTF-16
// unit count of the UTF-8 payload, so the VM can size its buffer before receiving. Client
// connections always get kJkWmaNothing.
int32_t WapSmsImpl::info(int32_t id, JkWmaMessage* r) {
  TracePrintfA("JkWmaGetReceivedMessageInfo msg=0x%08X\n", static_cast<unsigned>(vsWord_fromLowPointer(r)));
  const WmaConnection* c = find(id);
  if (c == nullptr || r == nullptr) return kJkWmaError;
  WmaMessage m;
  if (!c->receiving || !reader_.peek(static_cast<uint16_t>(c->port), &m)) return kJkWmaNothing;
  r->type = static_cast<int32_t>(m.type);
  r->addressLength = static_cast<int32_t>(m.address.size());
  if (m.type == kWmaTypeText) {
    r->textLength = static_cast<int32_t>(vsWmaText_utf16Length(m.payload.data(), m.payload.size()));
    r->binaryLength = 0;
  } else {
    r->binaryLength = static_cast<int32_t>(m.payload.size());
    r->textLength = 0;
  }
  return kJkWmaOk;
}

// Takes the oldest message and copies no more than the lengths the record gives. The address is
// not terminated.
int32_t WapSmsImpl::receive(int32_t id, JkWmaMessage* r) {
  TracePrintfA("JkWmaReceiveMessage msg=0x%08X\n", static_cast<unsigned>(vsWord_fromLowPointer(r)));
  const WmaConnection* c = find(id);
  if (c == nullptr || r == nullptr) return kJkWmaError;
  WmaMessage m;
  if (!c->receiving || !reader_.take(static_cast<uint16_t>(c->port), &m)) return kJkWmaNothing;
  r->type = static_cast<int32_t>(m.type);
  if (r->address && r->addressLength > 0)
    std::memcpy(r->address.get(), m.address.data(),
                std::min(m.address.size(), static_cast<size_t>(r->addressLength)));
  // kWmaNoTime marks a message without a valid Send-Time, such as one from an outside phone. Its
  // time fields are then zero.
  const bool timed = m.sendTime != kWmaNoTime;
  r->timeAvailable = timed ? 1 : 0;
  const uint64_t time = timed ? static_cast<uint64_t>(m.sendTime) : 0;
  r->timeHigh = static_cast<uint32_t>(time >> 32);
  r->timeLow = static_cast<uint32_t>(time);
  if (m.type == kWmaTypeText) {
    if (r->text && r->textLength > 0)
      vsWmaText_toUtf16(m.payload.data(), m.payload.size(), r->text.get(),
                        static_cast<size_t>(r->textLength));
  } else if (r->binary && r->binaryLength > 0) {
    std::memcpy(r->binary.get(), m.payload.data(),
                std::min(m.payload.size(), static_cast<size_t>(r->binaryLength)));
  }
  return kJkWmaOk;
}

// Answers 1 for the server connection, 0 for a client, and an error for an unknown id.
int32_t WapSmsImpl::permitted(int32_t id) {
  TracePrintfA("JkWmaIsPermittedToReceive\n");
  const WmaConnection* c = find(id);
  if (c == nullptr) return kJkWmaError;
  return c->receiving ? 1 : 0;
}

// Made at first use; never destroyed (the host finishes it).
std::atomic<WapSmsImpl*> gImpl{nullptr};
// Guards the one-time creation in impl(): the pointer is checked again under the lock, so two
// first callers make only one instance.
std::mutex gImplLock;

WapSmsImpl* impl() {
  WapSmsImpl* p = gImpl.load();
  if (p != nullptr) return p;
  std::lock_guard<std::mutex> guard(gImplLock);
  if (gImpl.load() == nullptr) gImpl.store(new WapSmsImpl());
  return gImpl.load();
}

}  // namespace

// gEnded is set even when no instance was ever made.
void WapSms_finish() {
  WapSmsImpl* p = gImpl.load();
  if (p != nullptr) p->finish();
  gEnded.store(true);
}

// Makes the instance if none exists yet.
uint32_t WapSms_queuedFor(uint16_t port) { return impl()->queuedFor(port); }

// Each porting function goes to the single instance, making it on the first call.
int32_t JkWmaOpen(const uint8_t* url, int32_t length, int32_t* id) { return impl()->open(url, length, id); }
int32_t JkWmaClose(int32_t id) { return impl()->close(id); }
int32_t JkWmaSend(int32_t id, const JkWmaMessage* message) { return impl()->send(id, message); }
int32_t JkWmaGetReceivedMessageInfo(int32_t id, JkWmaMessage* info) { return impl()->info(id, info); }
int32_t JkWmaReceiveMessage(int32_t id, JkWmaMessage* message) { return impl()->receive(id, message); }
int32_t JkWmaIsPermittedToReceive(int32_t id) { return impl()->permitted(id); }
