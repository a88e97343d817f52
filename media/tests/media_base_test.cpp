// The media framework core over fake player types: handler order and
// probing, the open-player list, suspend and resume, the VM stop, and the
// media event queue.
#include "media/media_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/heap_fixture.h"
#include "tools/testport/test_port_media.h"
#include "vm/services/events/tests/event_fixture.h"

namespace {

// Shared by every fake; cleared in SetUp and between the steps of a test.
std::vector<std::string> gLog;

// Fake player types: the probe answers 1 only for its own magic; every
// lifecycle call is logged as "<op> <type> <id>".
template <uint32_t kType>
struct Fake {
  static int32_t probe(const uint8_t* data, int32_t length) {
    gLog.push_back("probe " + std::to_string(kType));
    const char* magic = kType == kMediaTypeMidi ? "MThd" : kType == kMediaTypeWav ? "RIFF" : "\xFE\x01";
    const int32_t n = static_cast<int32_t>(std::char_traits<char>::length(magic));
    // Data shorter than the magic never matches.
    return length >= n && std::equal(magic, magic + n, reinterpret_cast<const char*>(data)) ? 1 : 0;
  }
  static int32_t log(const char* op, int32_t id) {
    gLog.push_back(std::string(op) + " " + std::to_string(kType) + " " + std::to_string(id));
    return 0;
  }
  static int32_t destroy(int32_t id) { return log("destroy", id); }
  static int32_t suspend(int32_t id) { return log("suspend", id); }
  static int32_t resume(int32_t id) { return log("resume", id); }
  static MediaPlayerFuncs make() {
    MediaPlayerFuncs f{};
    f.mediaType = kType;
    f.probe = probe;
    f.destroy = destroy;
    f.suspend = suspend;
    f.resume = resume;
    return f;
  }
};

// The logs show the type numbers: tone 257, MIDI 258, WAV 259.
const MediaPlayerFuncs kTone = Fake<kMediaTypeTone>::make();
const MediaPlayerFuncs kMidi = Fake<kMediaTypeMidi>::make();
const MediaPlayerFuncs kWav = Fake<kMediaTypeWav>::make();

class MediaBaseTest : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    vsEventTest_start(&chunk_);
    vsVmHooks_reset();
    vsMediaBase = {};
    gLog.clear();
    vsTestPortMedia_reset();
    // Type 300 is listed with no record.
    vsTestPortMedia_set({kMediaTypeWav, kMediaTypeTone, kMediaTypeMidi, 300},
                        {&kWav, &kTone, &kMidi, nullptr});
  }
  void TearDown() override {
    vsTestPortMedia_reset();
    vsEventTest_stop(chunk_);
    HeapTest::TearDown();
  }

 private:
  void* chunk_ = nullptr;
};

TEST_F(MediaBaseTest, HandlersFollowTheTypeListAndMidiProbesAfterWavAndTone) {
  ASSERT_EQ(mediaBase_initialize(), 0);
  int32_t count = 0;
  VmPtr<const MediaPlayerFuncs>* handlers = mediaBase_getHandlers(&count);
  ASSERT_EQ(count, 3) << "a type without a record is left out";
  EXPECT_EQ(handlers[0].get(), &kWav);
  EXPECT_EQ(handlers[1].get(), &kTone);
  EXPECT_EQ(handlers[2].get(), &kMidi);
  EXPECT_EQ(mediaBase_getHandler(kMediaTypeTone), &kTone);
  EXPECT_EQ(mediaBase_getHandler(300), nullptr);

  const uint8_t midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  EXPECT_EQ(mediaBase_probeType(midi, sizeof midi), kMediaTypeMidi);
  // Probing follows the type list (WAV 259, tone 257, MIDI 258), so MIDI is probed last even for
  // MIDI data.
  EXPECT_EQ(gLog, (std::vector<std::string>{"probe 259", "probe 257", "probe 258"}));
  const uint8_t other[] = {1, 2, 3, 4};
  // -1 when no handler's probe matches.
  EXPECT_EQ(mediaBase_probeType(other, sizeof other), -1);

  // A second initialize with an emptied port list still leaves the three handlers.
  vsTestPortMedia_set({}, {});
  EXPECT_EQ(mediaBase_initialize(), 0);
  mediaBase_getHandlers(&count);
  EXPECT_EQ(count, 3) << "the second call of a run changes nothing";
}

TEST_F(MediaBaseTest, RemovingDestroysOnlyTheMatchingPlayer) {
  ASSERT_EQ(mediaBase_initialize(), 0);
  // A player without a record is refused.
  EXPECT_EQ(mediaBase_addPlayer(kMediaTypeWav, 1, nullptr), -1);
  ASSERT_EQ(mediaBase_addPlayer(kMediaTypeWav, 1, &kWav), 0);
  ASSERT_EQ(mediaBase_addPlayer(kMediaTypeMidi, 1, &kMidi), 0);
  ASSERT_EQ(mediaBase_addPlayer(kMediaTypeWav, 2, &kWav), 0);
  gLog.clear();
  // A player is removed only when both its type and its id match.
  EXPECT_EQ(mediaBase_removePlayer(kMediaTypeTone, 1), -1);
  EXPECT_EQ(mediaBase_removePlayer(kMediaTypeWav, 3), -1);
  EXPECT_TRUE(gLog.empty()) << "an unknown pair destroys nothing";
  EXPECT_EQ(mediaBase_removePlayer(kMediaTypeMidi, 1), 0);
  // Once the player is removed, the same pair is unknown.
  EXPECT_EQ(mediaBase_removePlayer(kMediaTypeMidi, 1), -1);
  EXPECT_EQ(gLog, std::vector<std::string>{"destroy 258 1"});
  // The rest of the list is intact: head first, newest first.
  gLog.clear();
  mediaBase_suspendAll();
  EXPECT_EQ(gLog, (std::vector<std::string>{"suspend 259 2", "suspend 259 1"}));
}

TEST_F(MediaBaseTest, SuspendAndResumeAreIdempotentAndStopDestroysEachPlayerOnce) {
  ASSERT_EQ(mediaBase_initialize(), 0);
  ASSERT_EQ(mediaBase_addPlayer(kMediaTypeTone, 1, &kTone), 0);
  // 0x10001 appears in the logs as 65537.
  ASSERT_EQ(mediaBase_addPlayer(kMediaTypeMidi, 0x10001, &kMidi), 0);  // a check player
  vsVmHooks_call(VsVmHookKind::Resumed);
  EXPECT_TRUE(gLog.empty()) << "resume without a suspend";
  vsVmHooks_call(VsVmHookKind::Suspended);
  // The second suspend reaches no player again, but the port still receives a second "stop".
  vsVmHooks_call(VsVmHookKind::Suspended);
  EXPECT_EQ(gLog, (std::vector<std::string>{"suspend 258 65537", "suspend 257 1"}));
  EXPECT_EQ(vsTestPortMedia_takeCalls(), (std::vector<std::string>{"stop", "stop"}))
      << "tones stop at every suspend";
  gLog.clear();
  vsVmHooks_call(VsVmHookKind::Resumed);
  vsVmHooks_call(VsVmHookKind::Resumed);
  EXPECT_EQ(gLog, (std::vector<std::string>{"resume 258 65537", "resume 257 1"}));
  gLog.clear();
  vsVmHooks_call(VsVmHookKind::Stopped);
  EXPECT_EQ(gLog, (std::vector<std::string>{"destroy 258 65537", "destroy 257 1"}));
  EXPECT_FALSE(vsMediaBase.openPlayers);
  // After every player is destroyed, the port is stopped and then released, and the open-player
  // list is empty.
  EXPECT_EQ(vsTestPortMedia_takeCalls(), (std::vector<std::string>{"stop", "released 0 0"}));
}

// A player made while the VM is suspended was never suspended: resuming it
// would load it a second time (a WAV player opened a second device and left
// the first open).
TEST_F(MediaBaseTest, OnlyPlayersTheSuspensionReachedAreResumed) {
  ASSERT_EQ(mediaBase_initialize(), 0);
  ASSERT_EQ(mediaBase_addPlayer(kMediaTypeTone, 1, &kTone), 0);
  vsVmHooks_call(VsVmHookKind::Suspended);
  // This player is added after the suspension and is resumed only if a later suspension reached
  // it.
  ASSERT_EQ(mediaBase_addPlayer(kMediaTypeWav, 2, &kWav), 0);
  gLog.clear();
  vsVmHooks_call(VsVmHookKind::Resumed);
  EXPECT_EQ(gLog, std::vector<std::string>{"resume 257 1"});
  gLog.clear();
  vsVmHooks_call(VsVmHookKind::Suspended);
  vsVmHooks_call(VsVmHookKind::Resumed);
  EXPECT_EQ(gLog,
            (std::vector<std::string>{"suspend 259 2", "suspend 257 1", "resume 259 2", "resume 257 1"}));
}

TEST_F(MediaBaseTest, EventsBeforeTheQueueAreDroppedAndAFullQueueRefuses) {
  // An event is five words; posting it before the queue is open answers 0 and the event is lost.
  const uint32_t event[5] = {7, kMediaTypeWav, kMediaEventDuration, 0, 1000000};
  EXPECT_EQ(mediaBase_postEvent(event), 0);
  const int32_t thread = mediaBase_openEventQueue(1);
  EXPECT_EQ(thread & kVsEventKindMask, kVsEventKindUi);
  EXPECT_EQ(vsK6Event_hasEvent(thread), 0) << "the early event was dropped";
  EXPECT_EQ(mediaBase_postEvent(event), 0);
  // The queue opened for one player holds a single event, so the second post is refused with -1.
  EXPECT_EQ(mediaBase_postEvent(event), -1) << "one player's 6 ring words hold one event";
  int32_t count = 0;
  const uint32_t* words = vsK6Event_getNextEvent(thread, &count);
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(std::vector<uint32_t>(words, words + 5), std::vector<uint32_t>(event, event + 5));
}

TEST_F(MediaBaseTest, PlayNoteRegistersTheHooksBeforeTheFirstNote) {
  // The first note registers the VM hooks, so a later Stopped hook stops the tone and releases the
  // port.
  EXPECT_EQ(mediaBase_playNote(60, 300, 100), 0);
  EXPECT_EQ(vsTestPortMedia_takeCalls(), std::vector<std::string>{"play 60 300 100"});
  ASSERT_EQ(vsMediaBase.hooksRegistered, 1);
  vsVmHooks_call(VsVmHookKind::Stopped);
  EXPECT_EQ(vsTestPortMedia_takeCalls(), (std::vector<std::string>{"stop", "released 0 0"}));
  // A full hook registry: the note is refused.
  vsVmHooks_reset();
  vsMediaBase = {};
  VsVmHookTable tables[kVsVmHookSlots] = {};
  // Filling every hook slot leaves no room, so both playNote and initialize answer -1 without
  // reaching the port.
  for (VsVmHookTable& t : tables) ASSERT_EQ(vsVmHooks_register(&t), 1);
  EXPECT_EQ(mediaBase_playNote(60, 300, 100), -1);
  EXPECT_EQ(mediaBase_initialize(), -1);
  EXPECT_TRUE(vsTestPortMedia_takeCalls().empty());
}

}  // namespace
