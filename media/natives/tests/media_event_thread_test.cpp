// The media event thread's queue: the native opens it, and events posted by
// players and by Java reach its thread in posting order.
#include "media/natives/media_event_thread.h"

#include <vector>

#include "media/natives/media_player_natives.h"
#include "media/natives/tests/media_natives_fixture.h"
#include "port/vm_sync.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/events/event_queue.h"

namespace {

using MediaEventThreadTest = MediaNativesTest;

// The event service, VM sync and the running flag are set up before initEventQueue is called with
// 16; its answer is the event thread's id, above 0, and the queue id it stores in vsMediaBase is
// non-zero.
TEST_F(MediaEventThreadTest, EventsReachTheThreadInPostingOrder) {
  ASSERT_TRUE(VmSyncCreate());
  vsK6Event_initialize();
  vsVmState().running = 1;
  const int32_t thread = call(Java_com_vostel_micro_event_MediaEventThread_initEventQueue, {16});
  ASSERT_GT(thread, 0);
  EXPECT_NE(vsMediaBase.queueId, 0);

  // A player posts an event of five words, its player id 5, type, event and two zero words,
  // straight through mediaBase_postEvent, which answers 0 on success.
  const uint32_t fromPlayer[] = {5, kMediaTypeWav, kMediaEventEndOfMedia, 0, 0};
  ASSERT_EQ(mediaBase_postEvent(fromPlayer), 0);
  // Java's post gives the arguments {0, 6, kMediaTypeTone}; it reaches the queue as {6,
  // kMediaTypeTone, kMediaEventFromJava, 0, 0} and answers 1.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaControl_nativePostEvent, {0, 6, kMediaTypeTone}), 1);

  const std::vector<std::vector<uint32_t>> expected = {
      {5, kMediaTypeWav, kMediaEventEndOfMedia, 0, 0},
      {6, kMediaTypeTone, kMediaEventFromJava, 0, 0},
  };
  // Each getNextEvent call returns the next queued event with its word count, so the player's
  // event must come out before Java's.
  for (const auto& e : expected) {
    int32_t count = 0;
    const uint32_t* words = vsK6Event_getNextEvent(thread, &count);
    ASSERT_NE(words, nullptr) << e[0];
    EXPECT_EQ(std::vector<uint32_t>(words, words + count), e);
  }
  // Undoes the setup in reverse order, then checks that no Java exception was left pending.
  vsVmState().running = 0;
  VmSyncDelete();
  EXPECT_EQ(takePending(), "");
}

}  // namespace
