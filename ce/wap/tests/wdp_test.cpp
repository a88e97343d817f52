// WAP datagrams between two device roots through a loopback SMS centre on an
// ephemeral port. Device A is this process (a CeDeviceRoot); device B is
// wap_test_peer on a root of its own.
#include "ce/wap/wdp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ce/core/wait.h"
#include "ce/device/init.h"
#include "ce/reg/regapi.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/smscrunner.h"
#include "ce/wap/wire.h"

namespace wdp_test {

namespace {

constexpr const char* kPhoneA = "+15550001";
constexpr const char* kPhoneB = "+15550002";
// Also the poll timeout of FakeCentre::receive, so a record the device never sends fails that call
// instead of blocking.
constexpr DWORD kGuardMs = 60000;  // a lost datagram fails instead of hanging

// Helper binaries such as the SMS centre are found relative to the directory of the running test
// executable, so the tests work from any working directory.
std::string bin(const char* name) { return vsCeTest_selfDirectory() + "/../../bin/" + name; }
std::string peerPath() { return vsCeTest_selfDirectory() + "/wap_test_peer"; }

// Fields of one received datagram, copied out of the read buffer so they stay valid after it is
// freed.
struct Received {
  std::string source;
  DWORD sourcePort = 0;
  std::string destination;
  DWORD destinationPort = 0;
  std::string payload;
};

// Keeps only the low byte of each UTF-16 unit, which is enough for phone numbers of digits and
// '+'; the text must be NUL-terminated.
std::string narrow(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Each test gets a fresh device A root set up with A's number and the running centre's address,
// plus an empty directory that serves as device B's root. B is configured by the peer itself from
// its command line.
class WapDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    // centre_ launched the centre binary when the fixture was constructed; an ASSERT in SetUp
    // stops the test before its body runs.
    ASSERT_TRUE(centre_.started());
    address_ = centre_.address();
    ASSERT_EQ(vsCeDevice_init(rootA_.path(), {kPhoneA, address_}), 0);
    // mkdtemp rewrites the X characters of pattern in place, so pattern holds the created
    // directory's path afterwards.
    char pattern[] = "/tmp/wapdevBXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    rootB_ = pattern;
  }
  void TearDown() override {
    // rootB_ stays empty when SetUp failed before creating the directory, so nothing is removed in
    // that case.
    if (!rootB_.empty()) std::filesystem::remove_all(rootB_);
  }

  // Builds the peer's argv: its path, a root, that device's number, the centre address, then the
  // command. Without a root it runs as device B, e.g. peer({"recv","6000","2"}) gives {peer,
  // rootB_, "+15550002", address_, "recv", "6000", "2"}; given a root, it runs as device A with
  // "+15550001".
  std::vector<std::string> peer(const std::vector<std::string>& command, const std::string& root = "") {
    std::vector<std::string> argv{peerPath(), root.empty() ? rootB_ : root, root.empty() ? kPhoneB : kPhoneA,
                                  address_};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
  }

  static HRESULT send(WAP_HANDLE handle, const std::string& number, DWORD port, const std::string& text) {
    // Zero-initialising the primitive leaves the source fields empty and terminates the copied
    // number, as long as the number is shorter than the array.
    WDP_UNITDATA d{};
    d.base = {WAP_PRIMITIVE_ID_T_DUNITDATA, WAP_LAYER_WDP, WDP_FIELDS_ALL};
    d.waDestinationAddress.watAddressType = WAP_ADDRESS_TYPE_GSM_SMS;
    for (size_t i = 0; i < number.size(); ++i)
      d.waDestinationAddress.ptsAddress[i] = static_cast<WCHAR>(number[i]);
    d.dwDestinationPort = port;
    // The user data points into text, so it is valid only for the duration of the WapSend call.
    d.pbUserData = reinterpret_cast<const BYTE*>(text.data());
    d.dwUserDataSize = static_cast<DWORD>(text.size());
    return WapSend(handle, &d.base);
  }

  // Waits for the port's event and reads one datagram.
  static ::testing::AssertionResult receive(WAP_HANDLE handle, HANDLE event, Received* out) {
    // Waits at most kGuardMs, so a lost datagram makes the test fail instead of hang.
    if (WaitForSingleObject(event, kGuardMs) != WAIT_OBJECT_0)
      return ::testing::AssertionFailure() << "no datagram arrived";
    DWORD size = 0;
    // An event that is set must mean a datagram is queued, and any datagram needs at least the
    // fixed primitive.
    if (WapGetNextPrimitiveSize(handle, &size) != S_OK || size < sizeof(WDP_UNITDATA))
      return ::testing::AssertionFailure() << "no size with the event set";
    std::vector<uint8_t> buffer(size);
    auto* d = reinterpret_cast<WDP_UNITDATA*>(buffer.data());
    const HRESULT hr = WapRead(handle, &d->base, size);
    if (hr != S_OK) return ::testing::AssertionFailure() << "WapRead: " << vsCeWap_failureText(hr);
    // Checks the read layout: the payload follows the primitive in the same buffer, and the size
    // covers exactly both. For "hi" the size is sizeof(WDP_UNITDATA) + 2, and pbUserData is
    // buffer.data() + sizeof(WDP_UNITDATA).
    if (d->base.Type != WAP_PRIMITIVE_ID_T_DUNITDATA_IND || d->base.Layer != WAP_LAYER_WDP ||
        d->base.dwValidFields != WDP_FIELDS_ALL ||
        d->waSourceAddress.watAddressType != WAP_ADDRESS_TYPE_GSM_SMS ||
        d->pbUserData != buffer.data() + sizeof(WDP_UNITDATA) ||
        size != sizeof(WDP_UNITDATA) + d->dwUserDataSize)
      return ::testing::AssertionFailure() << "malformed primitive";
    out->source = narrow(d->waSourceAddress.ptsAddress);
    out->sourcePort = d->dwSourcePort;
    out->destination = narrow(d->waDestinationAddress.ptsAddress);
    out->destinationPort = d->dwDestinationPort;
    out->payload.assign(reinterpret_cast<const char*>(d->pbUserData), d->dwUserDataSize);
    return ::testing::AssertionSuccess();
  }

  // Members are constructed in declaration order, so the centre is running before SetUp reads its
  // address.
  CeDeviceRoot rootA_;
  CeSmsCentre centre_{bin("smsc")};
  std::string rootB_;
  std::string address_;
};

TEST_F(WapDevices, OpenAndCloseTable) {
  // Each row varies one argument: the layer must be WAP_LAYER_WDP, and the port must lie in
  // 1-65535, with both ends of that range accepted.
  struct Case {
    const char* name;
    DWORD layer;
    DWORD port;
    HRESULT expected;
  } cases[] = {
      {"layer 2", 2, 5000, WAP_E_INVALIDARG},
      {"port 0", 1, 0, WAP_E_INVALIDARG},
      {"port 65536", 1, 65536, WAP_E_INVALIDARG},
      {"port 65535", 1, 65535, S_OK},
      {"port 1", 1, 1, S_OK},
  };
  for (const Case& c : cases) {
    WAP_HANDLE handle = 0;
    HANDLE event = nullptr;
    EXPECT_EQ(WapOpen(c.layer, c.port, &handle, &event), c.expected) << c.name;
    // Only a successful open is closed, which releases the port for the next row.
    if (c.expected == S_OK) {
      EXPECT_EQ(WapClose(handle), S_OK) << c.name;
    }
  }
  WAP_HANDLE first = 0, second = 0;
  HANDLE event = nullptr, event2 = nullptr;
  EXPECT_EQ(WapOpen(WAP_LAYER_WDP, 5000, nullptr, &event), WAP_E_INVALIDARG);
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &first, &event), S_OK);
  // The event is manual reset and stays unset while the port's queue is empty.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "event set with nothing received";
  // The port lock refuses a second open even from the process that already holds the port.
  EXPECT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &second, &event2), WAP_E_PORT_IN_USE)
      << "second open in one process";
  DWORD size = 0;
  EXPECT_EQ(WapGetNextPrimitiveSize(first, &size), WAP_E_NO_DATA);
  EXPECT_EQ(WapClose(first), S_OK);
  // A closed handle is no longer valid: closing it again and querying it both fail.
  EXPECT_EQ(WapClose(first), WAP_E_INVALID_HANDLE);
  EXPECT_EQ(WapGetNextPrimitiveSize(first, &size), WAP_E_INVALID_HANDLE);
  // A successful reopen shows that closing the port released its lock.
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &second, &event2), S_OK) << "reopen after close";
  EXPECT_EQ(WapClose(second), S_OK);
}

TEST_F(WapDevices, SendArgumentsAreChecked) {
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), S_OK);
  struct Case {
    const char* name;
    std::string number;
    DWORD port;
    size_t bytes;
  } cases[] = {
      {"letters", "+1555abc", 5000, 1},
      {"empty number", "", 5000, 1},
      {"64 digits", std::string(64, '5'), 5000, 1},
      {"port 0", kPhoneB, 0, 1},
      {"port 65536", kPhoneB, 65536, 1},
      {"60001 bytes", kPhoneB, 5000, 60001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(send(handle, c.number, c.port, std::string(c.bytes, 'x')), WAP_E_INVALIDARG) << c.name;
  EXPECT_EQ(WapSend(handle, nullptr), WAP_E_INVALIDARG);
  // handle + 100 was never issued in this process, so it names no open port.
  EXPECT_EQ(send(handle + 100, kPhoneB, 5000, "x"), WAP_E_INVALID_HANDLE);
  EXPECT_EQ(WapClose(handle), S_OK);
}

TEST_F(WapDevices, NoPhoneNumberNoPort) {
  HKEY key;
  // Removes device A's phone number, which WapOpen needs, from A's registry.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Phone", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueW(key, u"Number"), ERROR_SUCCESS);
  RegCloseKey(key);
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  EXPECT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), WAP_E_NO_NUMBER);
}

TEST_F(WapDevices, HiArrivesWithTheSendersNumberAndPort) {
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), S_OK);
  // A's port is opened first so the delivery has somewhere to go. The peer sends once from B's
  // port 7000 to A's port 5000, and vsCeTest_run returns only after the peer has exited.
  const CeChildResult sent = vsCeTest_run(peer({"send", "7000", kPhoneA, "5000", "hi", "1"}));
  ASSERT_EQ(sent.output, "ready\nsent 1 failed 0\n");
  Received r;
  ASSERT_TRUE(receive(handle, event, &r));
  EXPECT_EQ(r.source, kPhoneB);
  EXPECT_EQ(r.sourcePort, 7000u);
  EXPECT_EQ(r.destination, kPhoneA);
  EXPECT_EQ(r.destinationPort, 5000u);
  EXPECT_EQ(r.payload, "hi");
  // Reading the only datagram empties the queue, which must also reset the event.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "event still set after draining";
  DWORD size = 0;
  EXPECT_EQ(WapGetNextPrimitiveSize(handle, &size), WAP_E_NO_DATA);
  EXPECT_EQ(WapClose(handle), S_OK);
}

TEST_F(WapDevices, TwoHundredDatagramsArriveOnceInOrder) {
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), S_OK);
  CeChild sender;
  // The sender is spawned rather than run, so this loop drains datagrams while they are still
  // being sent. With a count above one, the peer appends the index to the text: "m0" through
  // "m199".
  ASSERT_TRUE(vsCeTest_spawn(peer({"send", "7000", kPhoneA, "5000", "m", "200"}), &sender));
  for (int i = 0; i < 200; ++i) {
    Received r;
    ASSERT_TRUE(receive(handle, event, &r)) << "datagram " << i;
    // An ASSERT on the exact text proves the order and that nothing was lost before the loop moves
    // on.
    ASSERT_EQ(r.payload, "m" + std::to_string(i));
  }
  EXPECT_EQ(vsCeTest_finish(&sender).output, "ready\nsent 200 failed 0\n");
  DWORD size = 0;
  EXPECT_EQ(WapGetNextPrimitiveSize(handle, &size), WAP_E_NO_DATA) << "a datagram arrived twice";
  EXPECT_EQ(WapClose(handle), S_OK);
}

TEST_F(WapDevices, RefusedThenAcceptedThenCentreGone) {
  CeChild receiver;
  // The receiver waits for two datagrams on B's port 6000. Its "ready" line means its port is
  // open, so sends after that line reach it.
  ASSERT_TRUE(vsCeTest_spawn(peer({"recv", "6000", "2"}), &receiver));
  std::string line;
  ASSERT_TRUE(vsCeTest_readLine(&receiver, &line));
  ASSERT_EQ(line, "ready");
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), S_OK);
  EXPECT_EQ(send(handle, kPhoneB, 6000, "a"), S_OK);
  // Tells the centre to refuse the next single submission, so "b" fails with WAP_E_REFUSED and "c"
  // goes through.
  ASSERT_EQ(centre_.control("reject-next", {"1"}), 0);
  EXPECT_EQ(send(handle, kPhoneB, 6000, "b"), WAP_E_REFUSED);
  EXPECT_EQ(send(handle, kPhoneB, 6000, "c"), S_OK);
  // The receiver prints one line per datagram: sender number, sender port, then the payload in
  // hex. The two lines are "a" (61) and "c" (63); the refused "b" never arrives.
  EXPECT_EQ(vsCeTest_finish(&receiver).output, "+15550001:5000 61\n+15550001:5000 63\n");
  ASSERT_TRUE(centre_.stop());
  // With the centre stopped, the send is resent and then given up, which yields WAP_E_UNANSWERED.
  EXPECT_EQ(send(handle, kPhoneB, 6000, "d"), WAP_E_UNANSWERED);
  EXPECT_EQ(WapClose(handle), S_OK);
}

TEST_F(WapDevices, TooSmallBufferDiscardsTheDatagram) {
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), S_OK);
  // A count of 2 queues "ab0" and then "ab1".
  ASSERT_EQ(vsCeTest_run(peer({"send", "7000", kPhoneA, "5000", "ab", "2"})).output,
            "ready\nsent 2 failed 0\n");
  ASSERT_EQ(WaitForSingleObject(event, kGuardMs), WAIT_OBJECT_0);
  // There is room for only two payload bytes but "ab0" needs three, so this read fails and
  // discards that datagram.
  std::vector<uint8_t> small(sizeof(WDP_UNITDATA) + 2);
  EXPECT_EQ(
      WapRead(handle, reinterpret_cast<WAP_PRIMITIVE_BASE*>(small.data()), static_cast<DWORD>(small.size())),
      WAP_E_BUFFER_TOO_SMALL);
  Received r;
  // The event is still set because "ab1" is still queued, so the next read gets the second
  // datagram.
  ASSERT_TRUE(receive(handle, event, &r));
  EXPECT_EQ(r.payload, "ab1");
  EXPECT_EQ(WapClose(handle), S_OK);
}

TEST_F(WapDevices, PortHeldByAnotherProcessOfTheDevice) {
  CeChild holder;
  // The peer runs as another process on device A's own root and holds port 5000 until it exits.
  ASSERT_TRUE(vsCeTest_spawn(peer({"hold", "5000"}, rootA_.path()), &holder));
  std::string line;
  ASSERT_TRUE(vsCeTest_readLine(&holder, &line));
  ASSERT_EQ(line, "ready");
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  EXPECT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), WAP_E_PORT_IN_USE);
  EXPECT_EQ(vsCeTest_finish(&holder).status, 0);
  // The holder's exit released the device's port lock.
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), S_OK) << "the port stays locked after its holder";
  EXPECT_EQ(WapClose(handle), S_OK);
}

// A UDP socket on 127.0.0.1 standing in for the centre, so the test sees
// and forges the datagrams themselves.
class FakeCentre {
 public:
  // Binding to port 0 of the zero-initialised address makes the system pick a free port, which
  // getsockname then reports. address_ stays empty if either call fails, and the test checks for
  // that.
  FakeCentre() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof sa;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &length) == 0)
      address_ = "127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
  }
  ~FakeCentre() { close(fd_); }
  const std::string& address() const { return address_; }

  // The next record (within the guard time); its sender becomes the peer.
  bool receive(ce::wap::WireRecord* record) {
    pollfd p{fd_, POLLIN, 0};
    std::vector<uint8_t> buffer(ce::wap::kWireMaxDatagram);
    // Reset on every call, because recvfrom overwrites it with the size of the sender's address.
    socklen_t length = sizeof peer_;
    if (poll(&p, 1, static_cast<int>(kGuardMs)) != 1) return false;
    const ssize_t n =
        recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&peer_), &length);
    // A datagram that does not decode counts as failure, the same as a timeout.
    return n > 0 &&
           ce::wap::decodeWire(buffer.data(), static_cast<size_t>(n), *record) == ce::wap::WireError::None;
  }
  // Replies go to whoever sent the last received record, which is the device's port socket.
  // Passing another socket in from forges a datagram from an address other than the centre's.
  void sendBytes(const std::vector<uint8_t>& bytes, int from = -1) {
    sendto(from >= 0 ? from : fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&peer_),
           sizeof peer_);
  }
  // A delivery record from a fixed sender number and port 9, encoded for sending with sendBytes.
  static std::vector<uint8_t> deliver(uint32_t id, uint32_t port, const std::string& text) {
    ce::wap::WireRecord r;
    r.kind = ce::wap::WireKind::Deliver;
    r.id = id;
    r.sourceNumber = u"+15550009";
    r.sourcePort = 9;
    r.destinationPort = port;
    r.payload.assign(text.begin(), text.end());
    return ce::wap::encodeWire(r);
  }

 private:
  int fd_;
  std::string address_;
  sockaddr_in peer_{};
};

// Deliveries are taken only when valid, from the centre and for the port;
// each is acknowledged, a resent one is queued once; the rest is dropped
// and logged while traffic goes on.
TEST(WapDevice, DeliveriesAreCheckedAcknowledgedAndDeduplicated) {
  CeDeviceRoot root;
  FakeCentre centre;
  ASSERT_FALSE(centre.address().empty());
  ASSERT_EQ(vsCeDevice_init(root.path(), {kPhoneA, centre.address()}), 0);
  WAP_HANDLE handle = 0;
  HANDLE event = nullptr;
  ASSERT_EQ(WapOpen(WAP_LAYER_WDP, 5000, &handle, &event), S_OK);
  ce::wap::WireRecord r;
  // Opening the port makes the device register its number and port with the centre before anything
  // else.
  ASSERT_TRUE(centre.receive(&r));
  EXPECT_EQ(r.kind, ce::wap::WireKind::Register);
  EXPECT_EQ(r.sourceNumber, u"+15550001");
  EXPECT_EQ(r.sourcePort, 5000u);

  // An unbound UDP socket gets its own ephemeral port on its first sendto, so its datagram does
  // not come from the centre's address.
  const int stranger = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  testing::internal::CaptureStderr();
  // Three bytes are shorter than any header, so the device logs WireError::Short.
  centre.sendBytes({'x', 'y', 'z'});
  centre.sendBytes(FakeCentre::deliver(7, 5000, "stranger"), stranger);
  centre.sendBytes(FakeCentre::deliver(8, 5001, "other port"));
  // The same id sent twice stands for the centre resending a delivery whose acknowledgement it
  // missed.
  centre.sendBytes(FakeCentre::deliver(1, 5000, "one"));
  centre.sendBytes(FakeCentre::deliver(1, 5000, "one"));
  centre.sendBytes(FakeCentre::deliver(2, 5000, "two"));
  std::vector<std::string> got;
  // Reads until both valid deliveries have arrived, or until the guard time passes with the event
  // unset.
  while (got.size() < 2) {
    if (WaitForSingleObject(event, kGuardMs) != WAIT_OBJECT_0) break;
    std::vector<uint8_t> buffer(sizeof(WDP_UNITDATA) + 64);
    auto* d = reinterpret_cast<WDP_UNITDATA*>(buffer.data());
    if (WapRead(handle, &d->base, static_cast<DWORD>(buffer.size())) == S_OK)
      got.emplace_back(reinterpret_cast<const char*>(d->pbUserData), d->dwUserDataSize);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
  DWORD size = 0;
  EXPECT_EQ(WapGetNextPrimitiveSize(handle, &size), WAP_E_NO_DATA) << "a resent delivery was queued twice";
  std::vector<uint32_t> acks;
  // Each taken delivery is acknowledged, the duplicate of id 1 included, while the three dropped
  // datagrams get none. Records of other kinds are skipped.
  while (acks.size() < 3 && centre.receive(&r))
    if (r.kind == ce::wap::WireKind::DeliverAck) acks.push_back(r.id);
  EXPECT_EQ(acks, (std::vector<uint32_t>{1, 1, 2}));
  const std::string log = testing::internal::GetCapturedStderr();
  // The garbage line is built from the codec's own text for Short, so it matches whatever
  // wireErrorText returns.
  const std::string garbage = std::string("wap: port 5000 dropped a datagram: ") +
                              ce::wap::wireErrorText(ce::wap::WireError::Short) + "\n";
  for (const std::string& line :
       {garbage, std::string("wap: port 5000 dropped a datagram: not from the SMS centre\n"),
        std::string("wap: port 5000 dropped a datagram: delivery for another port\n")})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
  EXPECT_EQ(WapClose(handle), S_OK);
  // Closing the port sends a Withdraw to the centre.
  ASSERT_TRUE(centre.receive(&r));
  EXPECT_EQ(r.kind, ce::wap::WireKind::Withdraw);
  close(stranger);
}

}  // namespace

}  // namespace wdp_test
