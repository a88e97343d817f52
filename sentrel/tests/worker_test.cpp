// Sentrel's workers and the free-port walk, over a device root with a
// loopback SMS centre; the other device is wap_test_peer.
#include "sentrel/worker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ce/core/event.h"
#include "ce/core/kernel_object.h"
#include "ce/core/wait.h"
#include "ce/device/init.h"
#include "ce/fs/dirops.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/smscrunner.h"
#include "sentrel/common/errors.h"
#include "sentrel/common/requests.h"
#include "sentrel/freeport.h"
#include "sentrel/workerlist.h"

namespace worker_test {

namespace {

// Device A is the one this process runs as; B is the peer's.
constexpr const char* kPhoneA = "+15550001";
constexpr const char* kPhoneB = "+15550002";
constexpr DWORD kGuardMs = 60000;  // a lost datagram fails instead of hanging

// Stops at the first NUL and keeps the low byte of each unit, enough for the ASCII phone numbers.
std::string narrow(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Free-port walk over fake probes.
std::vector<DWORD> gProbed;
DWORD gFreeFrom = 0;  // probes succeed at and below this port
// Logs every probe so the test can check that no reserved port was asked and that no port was
// asked twice.
bool fakeProbe(DWORD port) {
  gProbed.push_back(port);
  return port <= gFreeFrom;
}

TEST(SentrelFreePort, WalkSkipsTheReservedPorts) {
  struct Case {
    const char* name;
    DWORD freeFrom;
    DWORD expected;
  } cases[] = {
      {"everything free", 65535, 65534},
      {"65534 held", 65533, 65533},
      {"free only from 49999 down", 49999, 49998},
      {"only port 1", 1, 1},
      {"nothing free", 0, 0},
  };
  // The log is cleared per case. Per the expected results the walk starts below 65535, so
  // "everything free" gives 65534, and "nothing free" ends with 0.
  for (const Case& c : cases) {
    gProbed.clear();
    gFreeFrom = c.freeFrom;
    EXPECT_EQ(findFreePort(fakeProbe), c.expected) << c.name;
    for (DWORD port : gProbed)
      EXPECT_FALSE(isReservedPort(port)) << c.name << ": probed reserved port " << port;
  }
  // This checks the log of the last case, "nothing free", which is a full walk: every port from 1
  // to 65535 except the 17 the test expects to be reserved.
  EXPECT_EQ(gProbed.size(), 65535u - 17u) << "every unreserved port is probed before 0";
  EXPECT_EQ(std::set<DWORD>(gProbed.begin(), gProbed.end()).size(), gProbed.size());
}

std::atomic<int> gLaunches{0};
HANDLE gLaunched = nullptr;
// Counts launches and sets the event so a test can wait for one; the return value is the same for
// every launch.
int countLaunch(DWORD) {
  ++gLaunches;
  SetEvent(gLaunched);
  return 1;
}

// A is this process's device root with the loopback centre. B is a temporary directory that the
// peer process uses as its own root.
class SentrelWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The centre must be up before A is set up with its address.
    ASSERT_TRUE(centre_.started());
    ASSERT_EQ(vsCeDevice_init(rootA_.path(), {kPhoneA, centre_.address()}), 0);
    char pattern[] = "/tmp/sentrelBXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    rootB_ = pattern;
    gLaunches = 0;
    // Auto-reset event: each wait takes exactly one launch signal.
    gLaunched = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  void TearDown() override {
    // The list, which calls countLaunch, is closed before the event countLaunch sets.
    list_.closeAll();
    CloseHandle(gLaunched);
    std::filesystem::remove_all(rootB_);
  }

  // The peer's argv is its binary, then the device root, the phone number and the centre address,
  // then the command words. onA runs it on A's root.
  std::vector<std::string> peer(const std::vector<std::string>& command, bool onA = false) {
    std::vector<std::string> argv{vsCeTest_selfDirectory() + "/../ce/modules/wap_test_peer",
                                  onA ? rootA_.path() : rootB_, onA ? kPhoneA : kPhoneB, centre_.address()};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
  }

  // A datagram from B's port 7000 to A's `port`, sent by the peer.
  void sendFromB(DWORD port, const std::string& text) {
    // The peer prints "ready" and then its counts of sent and failed datagrams.
    ASSERT_EQ(vsCeTest_run(peer({"send", "7000", kPhoneA, std::to_string(port), text, "1"})).output,
              "ready\nsent 1 failed 0\n");
  }

  // A message file to B's port.
  static int messageFile(DWORD port, const std::string& text) {
    // Builds a WDP unit-data message addressed to B and writes it to a message file; the result is
    // the file's number, passed as the send request's argument.
    WapMsg m;
    m.type = WAP_PRIMITIVE_ID_T_DUNITDATA;
    m.layer = WAP_LAYER_WDP;
    m.validFields = WDP_FIELDS_ALL;
    m.sourceType = m.destinationType = WAP_ADDRESS_TYPE_GSM_SMS;
    // Copies the nine characters of kPhoneB.
    std::u16string(kPhoneB, kPhoneB + 9).copy(m.destinationAddress, 9);
    m.destinationPort = port;
    m.payload.assign(text.begin(), text.end());
    return m.writeToFile();
  }

  // Asks until every queued send was made.
  int sendResult(DWORD port) {
    int answer = 0;
    // A 0 or a worker time-out means the sends are not all made yet, so it asks again, up to 10000
    // times.
    for (int i = 0; i < 10000 && (answer == 0 || answer == SentrelError_WapWorkerTimeout); ++i)
      answer = list_.forward(port, kReqSendFinished, 0);
    return answer;
  }

  // Takes the port's next message: its payload, or a text for the failure.
  std::string take(DWORD port, std::string* source = nullptr) {
    // A positive answer is the number of the message file holding the message. Zero or less is
    // returned as "answer N".
    const int number = list_.forward(port, kReqGetMessage, 0);
    if (number <= 0) return "answer " + std::to_string(number);
    SentrelMessageFile file;
    WapMsg m;
    // The file number fits in 16 bits; a file that cannot be opened or parsed yields "unreadable".
    if (file.open(static_cast<uint16_t>(number), true) != 1 || !m.readFromFile(file)) return "unreadable";
    if (source != nullptr) *source = narrow(m.sourceAddress) + ":" + std::to_string(m.sourcePort);
    return std::string(m.payload.begin(), m.payload.end());
  }

  CeDeviceRoot rootA_;
  CeSmsCentre centre_{vsCeTest_selfDirectory() + "/../bin/smsc"};
  std::string rootB_;
  // Declared last, so it is destroyed first, after TearDown has closed its workers.
  WapWorkerList list_{countLaunch};
};

TEST_F(SentrelWorkers, OpenersShareAWorker) {
  // Port 0 cannot be opened by any opener.
  EXPECT_EQ(list_.add(0, WapOpener::ExternalApp), SentrelError_CannotOpenPort);
  EXPECT_EQ(list_.add(5000, WapOpener::ExternalApp), SentrelError_Succeeded);
  EXPECT_EQ(list_.add(5000, WapOpener::ExternalApp), SentrelError_PortAlreadyOpened);
  // An opener of the other kind shares the port; each kind may hold a port only once.
  EXPECT_EQ(list_.add(5000, WapOpener::PushRegistry), SentrelError_Succeeded);
  EXPECT_EQ(list_.add(5000, WapOpener::PushRegistry), SentrelError_PortAlreadyOpened);
  EXPECT_EQ(list_.add(5001, WapOpener::ExternalApp), SentrelError_Succeeded);
  EXPECT_EQ(list_.pushPorts(), std::vector<std::u16string>{u"sms://:5000"});
  EXPECT_EQ(list_.remove(5000, WapOpener::ExternalApp), SentrelError_Succeeded);
  // After one kind lets go, the worker stays while the other kind still holds the port.
  ASSERT_TRUE(list_.has(5000)) << "the push registry still holds it";
  EXPECT_EQ(list_.forward(5000, kReqHasMessage, 0), SentrelError_NoRecvMsg);
  // Removing a kind that does not hold the port succeeds and changes nothing.
  EXPECT_EQ(list_.remove(5000, WapOpener::ExternalApp), SentrelError_Succeeded)
      << "not held: nothing changes";
  EXPECT_TRUE(list_.has(5000));
  EXPECT_EQ(list_.remove(5000, WapOpener::PushRegistry), SentrelError_Succeeded);
  EXPECT_FALSE(list_.has(5000));
  // Once no kind holds the port, the worker is gone, and both remove and forward report the port
  // as not opened.
  EXPECT_EQ(list_.remove(5000, WapOpener::PushRegistry), SentrelError_NoSuchPortOpened);
  EXPECT_EQ(list_.forward(5000, kReqHasMessage, 0), SentrelError_NoSuchPortOpened);
  // An unknown request code is answered with 0.
  EXPECT_EQ(list_.forward(5001, 0x9999, 0), 0) << "an unknown request";
  EXPECT_TRUE(list_.pushPorts().empty());
}

TEST_F(SentrelWorkers, PortsHeldByAnotherProcess) {
  // With nothing held, the walk over the real probe returns the highest port the walk tries.
  EXPECT_EQ(findFreePort(probeWapPort), 65534u);
  CeChild holder;
  // A peer on A's own root holds 65534, so the walk must move one port down.
  ASSERT_TRUE(vsCeTest_spawn(peer({"hold", "65534"}, true), &holder));
  std::string line;
  ASSERT_TRUE(vsCeTest_readLine(&holder, &line));
  ASSERT_EQ(line, "ready");
  EXPECT_EQ(findFreePort(probeWapPort), 65533u);
  // Each failed add must leave no worker behind, or has() below would be true.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(list_.add(65534, WapOpener::ExternalApp), SentrelError_CannotOpenPort) << "open " << i;
  EXPECT_FALSE(list_.has(65534));
  EXPECT_EQ(vsCeTest_finish(&holder).status, 0);
}

TEST_F(SentrelWorkers, ReceivedMessagesGoOutOnceThroughFiles) {
  ASSERT_EQ(list_.add(5000, WapOpener::PushRegistry), SentrelError_Succeeded);
  sendFromB(5000, "hi");
  // A datagram for a push-registry port triggers one launch through countLaunch.
  ASSERT_EQ(WaitForSingleObject(gLaunched, kGuardMs), WAIT_OBJECT_0) << "no launch for the datagram";
  EXPECT_EQ(gLaunches.load(), 1);
  EXPECT_EQ(list_.forward(5000, kReqHasMessage, 0), SentrelError_HasRecvMsg);
  std::string source;
  EXPECT_EQ(take(5000, &source), "hi");
  EXPECT_EQ(source, "+15550002:7000");
  EXPECT_EQ(list_.forward(5000, kReqHasMessage, 0), SentrelError_NoRecvMsg);
  // With the queue empty, a get answers -12.
  EXPECT_EQ(take(5000), "answer -12");

  // No "\Temp": the message stays until a file can be made.
  sendFromB(5000, "again");
  ASSERT_EQ(WaitForSingleObject(gLaunched, kGuardMs), WAIT_OBJECT_0);
  // \Temp is swapped for a plain file so no message file can be made: the get answers -17 and the
  // message stays queued.
  ASSERT_TRUE(RemoveDirectoryW(u"\\Temp"));
  std::ofstream(rootA_.host("Temp")) << "x";
  EXPECT_EQ(take(5000), "answer -17");
  EXPECT_EQ(list_.forward(5000, kReqHasMessage, 0), SentrelError_HasRecvMsg);
  std::filesystem::remove(rootA_.host("Temp"));
  // With the directory back, the same message comes out, and only once.
  ASSERT_TRUE(CreateDirectoryW(u"\\Temp", nullptr));
  EXPECT_EQ(take(5000), "again");
  EXPECT_EQ(take(5000), "answer -12");
  EXPECT_TRUE(std::filesystem::is_empty(rootA_.host("Temp")));
}

TEST_F(SentrelWorkers, SendResultsAreReportedOnce) {
  CeChild receiver;
  ASSERT_TRUE(vsCeTest_spawn(peer({"recv", "6000", "4"}), &receiver));
  std::string line;
  ASSERT_TRUE(vsCeTest_readLine(&receiver, &line));
  ASSERT_EQ(line, "ready");
  ASSERT_EQ(list_.add(5000, WapOpener::ExternalApp), SentrelError_Succeeded);
  // Before any send, the result query already answers succeeded.
  EXPECT_EQ(list_.forward(5000, kReqSendFinished, 0), SentrelError_WapSendSucceeded) << "nothing sent yet";
  for (const char* text : {"a", "b", "c"})
    ASSERT_EQ(list_.forward(5000, kReqSendMessage, static_cast<DWORD>(messageFile(6000, text))),
              SentrelError_Succeeded);
  EXPECT_EQ(sendResult(5000), SentrelError_WapSendSucceeded);
  // The centre rejects the next send it gets.
  ASSERT_EQ(centre_.control("reject-next", {"1"}), 0);
  ASSERT_EQ(list_.forward(5000, kReqSendMessage, static_cast<DWORD>(messageFile(6000, "refused"))), 1);
  ASSERT_EQ(list_.forward(5000, kReqSendMessage, static_cast<DWORD>(messageFile(6000, "d"))), 1);
  // One rejected send among the queued ones makes the combined result failed.
  EXPECT_EQ(sendResult(5000), SentrelError_WapSendFailed);
  // Asking again answers succeeded: a failure is reported once.
  EXPECT_EQ(list_.forward(5000, kReqSendFinished, 0), SentrelError_WapSendSucceeded)
      << "failures reported once";
  // The receiver got the four payloads "a" to "d"; the rejected one never arrived.
  EXPECT_EQ(vsCeTest_finish(&receiver).output,
            "+15550001:5000 61\n+15550001:5000 62\n+15550001:5000 63\n+15550001:5000 64\n");
  EXPECT_TRUE(std::filesystem::is_empty(rootA_.host("Temp"))) << "request files stay behind";

  // No request file 77 exists: the request is still accepted, and its failure shows up in the send
  // result.
  ASSERT_EQ(list_.forward(5000, kReqSendMessage, 77), SentrelError_Succeeded) << "a missing request file";
  EXPECT_EQ(sendResult(5000), SentrelError_WapSendFailed);
  // With the centre stopped, a further send fails.
  ASSERT_TRUE(centre_.stop());
  ASSERT_EQ(list_.forward(5000, kReqSendMessage, static_cast<DWORD>(messageFile(6000, "e"))), 1);
  EXPECT_EQ(sendResult(5000), SentrelError_WapSendFailed) << "centre gone";
}

// A worker held in WapSend by a stopped centre abandons a request it does
// not take within the time-out; the request never runs later.
TEST_F(SentrelWorkers, AnUntakenRequestIsAbandoned) {
  ASSERT_EQ(list_.add(5000, WapOpener::PushRegistry), SentrelError_Succeeded);
  sendFromB(5000, "kept");
  ASSERT_EQ(WaitForSingleObject(gLaunched, kGuardMs), WAIT_OBJECT_0);
  // Freezing the centre holds the worker inside its send, so it cannot take the next request.
  ASSERT_EQ(kill(centre_.pid(), SIGSTOP), 0);
  ASSERT_EQ(list_.forward(5000, kReqSendMessage, static_cast<DWORD>(messageFile(6000, "x"))), 1);
  // A get with a 100 ms time-out, which the held worker cannot meet.
  const int abandoned = list_.forward(5000, kReqGetMessage, 0, 100);
  // The centre resumes before the checks so the worker can finish and the later takes are
  // answered.
  ASSERT_EQ(kill(centre_.pid(), SIGCONT), 0);
  EXPECT_EQ(abandoned, SentrelError_WapWorkerTimeout);
  // The abandoned get did not consume the message: the next take still returns it.
  EXPECT_EQ(take(5000), "kept") << "the abandoned request moved the message";
  EXPECT_EQ(take(5000), "answer -12");
  EXPECT_TRUE(std::filesystem::is_empty(rootA_.host("Temp")));
}

}  // namespace

}  // namespace worker_test
