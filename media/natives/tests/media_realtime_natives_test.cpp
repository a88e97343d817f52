// The realtime MIDI device over the test port's stubs (with its support
// answer set), and the input-device natives of types without devices.
#include "media/natives/media_realtime_natives.h"

#include <string>
#include <vector>

#include "media/media_controllers.h"
#include "media/natives/tests/media_natives_fixture.h"
#include "tools/testport/test_port_media.h"

namespace {

// The VM word for a pointer, used as a device or handler argument.
VmWord word(const void* p) { return vsWord_fromPointer(p); }

class MediaRealtimeNativesTest : public MediaNativesTest {
 protected:
  // The device value after the port answered `supported`.
  static VmWord device(int32_t supported, const std::vector<int32_t>& stubResults) {
    // Sets the port's support answer and the stub results that are consumed in order, then answers
    // what nGetDevice returns.
    vsTestPortMedia_setRealtime(supported, stubResults);
    return static_cast<VmWord>(call(Java_com_vostel_media_core_RealtimeMIDIControl_nGetDevice, {}));
  }
};

TEST_F(MediaRealtimeNativesTest, NoDeviceWithoutThePortsSupport) {
  // With support 0 there is no device: opening device 0 answers 0, load, unload and check answer
  // -1, and nothing reaches the stubs.
  EXPECT_EQ(device(0, {}), 0u);
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nOpen, {0}), 0);
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nLoad, {0, 5}), -1);
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nUnload, {0, 5}), -1);
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nCheck, {0, 9}), -1);
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nCheck, {3, 0}), 1);
  EXPECT_TRUE(vsTestPortMedia_takeCalls().empty());
}

// Stub answers: 1 create 7, 2 destroy 0, 3 open as set, 4 close as set.
TEST_F(MediaRealtimeNativesTest, DevicesReachTheStubsInOrder) {
  // The stub results in order are create 7, destroy 0, open -2 and close 0; nOpen answers create's
  // 7 and lists the device as player 7 of type 1.
  const VmWord d = device(1, {7, 0, -2, 0});
  ASSERT_EQ(d, word(&kRealtimeMidiDevice));
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nOpen, {d}), 7);
  ASSERT_NE(mediaBase_findPlayer(1, 7), nullptr) << "listed as an open player of type 1";

  // A never-loaded device is not touched by suspend and resume.
  mediaBase_suspendAll();
  mediaBase_resumeAll();
  // Only the create call and "stop" are logged: without a load there is no close ("midi 4") on
  // suspend and no open ("midi 3") on resume.
  EXPECT_EQ(vsTestPortMedia_takeCalls(), (std::vector<std::string>{"midi 1 -1", "stop"}));

  // A failed open leaves the flag alone: suspend still does not close it.
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nLoad, {d, 7}), -2);
  mediaBase_suspendAll();
  mediaBase_resumeAll();
  EXPECT_EQ(vsTestPortMedia_takeCalls(), (std::vector<std::string>{"midi 3 7", "stop"}));

  // After a successful load, suspend closes (4) and resume reopens (3); after unload closes it,
  // the next suspend logs only "stop".
  vsTestPortMedia_setRealtime(1, {7, 0, 0, 0});
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nLoad, {d, 7}), 0);
  mediaBase_suspendAll();
  mediaBase_resumeAll();
  EXPECT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nUnload, {d, 7}), 0);
  mediaBase_suspendAll();
  mediaBase_resumeAll();
  EXPECT_EQ(vsTestPortMedia_takeCalls(),
            (std::vector<std::string>{"midi 3 7", "stop", "midi 4 7", "midi 3 7", "midi 4 7", "stop"}));

  // Release destroys the device and frees its entry.
  EXPECT_EQ(mediaBase_removePlayer(1, 7), 0);
  EXPECT_EQ(vsTestPortMedia_takeCalls(), std::vector<std::string>{"midi 2 7"});
}

#if defined(__x86_64__)
// Death tests run only on x86-64, in the threadsafe style; each lookup with no device listed, or
// of an id not listed, ends the process with the message shown, while destroy of an unlisted id
// answers 0.
TEST_F(MediaRealtimeNativesTest, LookUpsOfMissingDevicesStopTheVm) {
  const VmWord d = device(1, {7, 0, 0, 0});
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(call(Java_com_vostel_media_core_RealtimeMIDIControl_nLoad, {d, 7}), "pMIDIDevices == NULL");
  EXPECT_DEATH(kRealtimeMidiDevice.destroy(7), "freeMIDIDevice\\(\\) fatal error: pMIDIDevices == NULL");
  ASSERT_EQ(call(Java_com_vostel_media_core_RealtimeMIDIControl_nOpen, {d}), 7);
  EXPECT_DEATH(call(Java_com_vostel_media_core_RealtimeMIDIControl_nUnload, {d, 8}), "device not found");
  EXPECT_EQ(kRealtimeMidiDevice.destroy(8), 0) << "an id not listed is ignored";
}
#endif

TEST_F(MediaRealtimeNativesTest, TypesWithoutInputDevices) {
  // plain has no optional table and withTable has one whose entries are all null; both must give
  // the same answers.
  MediaPlayerFuncs plain{};
  plain.mediaType = kMediaTypeWav;
  const void* const none[kMediaOptionalCount] = {};
  MediaPlayerFuncs withTable = plain;
  withTable.optionalControllers = none;
  // nIsAvailable answers 1 without a handler; the others answer 0 (null) or -1 when the type
  // offers no input device, and handler 0 gives 0 for the default format.
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDevice_nIsAvailable, {}), 1);
  for (const MediaPlayerFuncs* f : {&plain, &withTable}) {
    EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDevice_nGetName, {word(f)}), 0);
    EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDevice_nSetParameters, {word(f), 0, 0}), -1);
    EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDevice_nOp2, {word(f)}), -1);
    EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDevice_nOp3, {word(f)}), -1);
    EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDevice_nGetDefaultFormat, {word(f)}), 0);
  }
  EXPECT_EQ(call(Java_com_vostel_media_core_MediaInputDevice_nGetDefaultFormat, {0}), 0);
  EXPECT_EQ(takePending(), "");
}

}  // namespace
