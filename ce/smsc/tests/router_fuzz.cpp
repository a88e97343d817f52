// Any input as the traffic of the SMS centre: a sequence of records from
// four endpoints, each one the wire decoder would accept (built from the
// input's fields and kept only when it encodes), and clock steps from
// milliseconds to hours, with a tick after each. Everything the router
// sends is a record the wire accepts, goes to an endpoint that has sent
// something, and a deadline it names is never in the past.
//
//   step: [endpoint + kind][clock][id][ports][number picks][payload length] payload
#include <set>
#include <vector>

#include "ce/smsc/router.h"
#include "tests/support/fuzz_main.h"

namespace {

using ce::smsc::Clock;
using ce::smsc::Endpoint;
using ce::smsc::Outgoing;
using ce::wap::WireKind;
using ce::wap::WireRecord;

constexpr size_t kStepBytes = 7;
constexpr int kMaxSteps = 400;
const char16_t* const kNumbers[] = {u"", u"+15550001", u"15550002", u"+1", u"1234567890"};
const uint32_t kPorts[] = {0, 1, 5000, 5001, 65535, 65536};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void body(const uint8_t* data, size_t size) {
  ce::smsc::Router router;
  Clock::time_point now{};
  std::set<Endpoint> senders;
  auto sent = [&](const std::vector<Outgoing>& out) {
    for (const Outgoing& o : out) {
      WireRecord r;
      check(ce::wap::decodeWire(o.bytes.data(), o.bytes.size(), r) == ce::wap::WireError::None);
      check(senders.count(o.to) == 1);
    }
  };
  size_t at = 0;
  for (int step = 0; step < kMaxSteps && size - at >= kStepBytes && !router.stopped(); ++step) {
    const uint8_t* s = data + at;
    at += kStepBytes;
    const Endpoint from{0x7F000001u, 40000u + (s[0] & 3)};
    WireRecord record;
    record.kind = static_cast<WireKind>(1 + (s[0] >> 2) % 9);
    // 0-63 ms, 64 ms-4 s, 4-4.5 min or up to 4.6 h.
    now += std::chrono::milliseconds(static_cast<int64_t>(s[1] & 0x3F) << ((s[1] >> 6) * 6));
    record.id = s[2] % 8;
    record.count = s[2] >> 3;
    record.sourcePort = kPorts[(s[3] & 15) % 6];
    record.destinationPort = kPorts[(s[3] >> 4) % 6];
    record.sourceNumber = kNumbers[(s[4] & 15) % 5];
    record.destinationNumber = kNumbers[(s[4] >> 4) % 5];
    const size_t payload = std::min<size_t>(s[5] | s[6] << 8, size - at);
    record.payload.assign(data + at, data + at + payload);
    at += payload;
    ce::wap::WireError error = ce::wap::WireError::None;
    if (!ce::wap::encodeWire(record, &error).empty() && error == ce::wap::WireError::None) {
      senders.insert(from);
      sent(router.receive(record, from, now));
    }
    sent(router.tick(now));
    check(router.nextDeadline() > now);
    router.takeLog();
  }
}

}  // namespace

VS_FUZZ_TARGET(body)
