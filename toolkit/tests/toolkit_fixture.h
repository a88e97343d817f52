// The toolkit over the booted core and the real graphics port: the virtual
// screen made as midprun makes it (normal rectangle (0, 26, 240, 274), full
// (0, 26, 240, 294)), the toolkit started on the VM's service table with a
// recording listener in place of the GUI event bridge, and a probe class
// whose components record every message before the base answers it.
//
// TearDown fails when a component is still linked or a string made here
// is still pinned.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "natives/tests/lcdui_natives_fixture.h"
#include "port/kjava_gfx/kjava_gfx.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "port/kjava_gfx/tests/picture.h"
#include "toolkit/component.h"
#include "toolkit/joe_defs.h"
#include "toolkit/modules.h"
#include "toolkit/service_table.h"
#include "toolkit/string.h"
#include "tools/testport/test_port.h"

// A toolkit error ends the VM with its trace line. A death test runs the
// program again, which qemu-user cannot: the error cases run on x86-64.
#if defined(__x86_64__)
#define EXPECT_TOOLKIT_ERROR(statement, code) \
  EXPECT_DEATH(statement, "GUIToolKit throws exception " #code "\n(.|\n)*GUIToolKit error")
#else
#define EXPECT_TOOLKIT_ERROR(statement, code) \
  do {                                        \
    if (false) {                              \
      statement;                              \
    }                                         \
  } while (0)
#endif
// The screen pixel as 0xRRGGBB (the screen keeps 5 or 6 bits a channel).
#define EXPECT_PIXEL(x, y, rgb) \
  EXPECT_EQ(pixel(x, y), static_cast<uint32_t>(rgb)) << "pixel (" << (x) << ", " << (y) << ")"

namespace toolkit_test {

// An event as the listener saw it.
struct PostedEvent {
  int32_t component;
  int32_t kind;
  int32_t code;
  int32_t params[4];
  int32_t type;
  JoeResponseHandler handler;
};

struct Message {
  int32_t component;
  int32_t code;
  int32_t args[4];
  bool operator==(const Message&) const = default;
};

inline std::vector<PostedEvent> gEvents;
inline std::vector<Message> gMessages;

inline int32_t recordEvent(JoeResponseHandler handler, const JoeEvent* event, uint32_t*) {
  gEvents.push_back({event->target,
                     joeComponent_getKind(event->target),
                     event->code,
                     {event->params[0], event->params[1], event->params[2], event->params[3]},
                     event->type,
                     handler});
  return 1;
}

// The probe class: every slot records, then the base answers.
inline constexpr int32_t kProbeSlots = kJoeMsgClassFirst + 1;
inline uint32_t gProbeSlots[kProbeSlots];
inline int32_t probeDefault(const JoeMessage* m) {
  gMessages.push_back({m->component, m->code, {m->args[0], m->args[1], m->args[2], m->args[3]}});
  return joeComponent_baseHandler(m);
}
inline int32_t probeDispatch(const JoeMessage* m) { return joeClass_dispatch(gProbeSlots, kProbeSlots, m); }
inline std::vector<JoeKeyRecord> gActiveKeys;
inline int32_t probeActiveKey(const JoeKeyRecord* key) {
  gActiveKeys.push_back(*key);
  return 7;
}
inline int32_t probePointer(const JoePointerRecord* pointer) { return pointer->words[0] + pointer->words[3]; }

inline constexpr VirtualScreenGeometry kScreenGeometry = {2, 480, {0, 26, 240, 294}, {0, 26, 240, 274}, 0};
inline int32_t screenPass() { return 0; }

}  // namespace toolkit_test

class ToolkitFixture : public LcduiNativesTest {
 protected:
  // A death test forks from the test's own state instead of running the
  // program again up to the dying statement, which would boot the VM and
  // set the toolkit up once more for every error case (a quarter of a
  // second each in the sanitizer tree). Forking is safe here: beside the
  // test thread only the program's main thread lives, waiting for it
  // (gtest's warning counts the two).
  void SetUp() override {
    deathTestStyle_ = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    LcduiNativesTest::SetUp();
    ASSERT_EQ(kjava_gfx_createVirtualScreen(&toolkit_test::kScreenGeometry, toolkit_test::screenPass,
                                            toolkit_test::screenPass),
              1);
    JkFontInitialize();
    toolkit_test::gEvents.clear();
    toolkit_test::gMessages.clear();
    toolkit_test::gActiveKeys.clear();
    joeClass_fillSlots(toolkit_test::gProbeSlots, toolkit_test::kProbeSlots, &toolkit_test::probeDefault);
    ASSERT_EQ(joeModules_initAll(0, nullptr, &joeServiceTable_vm), 0);
    joeEvent_setListener(&toolkit_test::recordEvent);
  }
  void TearDown() override {
    if (joeModules_word2() & joeModules_rows[kJoeRowComponent].mask2) {
      EXPECT_EQ(joeComponent_listHead(), kJoeNoHandle) << "a component is still linked";
    }
    for (const int32_t s : strings_)
      EXPECT_EQ(joeString_lockCount(s), 0u) << "string " << s << " is still pinned";
    for (const int32_t s : strings_) joeString_destroy(s);
    if (screenContext_ != -1) joeGraphics_freeContext(screenContext_);
    joeModules_finAll();
    JkFontFinalize();
    kjava_gfx_destroyVirtualScreen();
    LcduiNativesTest::TearDown();
    GTEST_FLAG_SET(death_test_style, deathTestStyle_);
  }

  // A probe component of the kind, made as a module's create makes one.
  static int32_t make(int32_t kind = 0, JoeKeyHandler filter = &joeComponent_defaultKeyFilter) {
    const int32_t h = joeHandle_alloc(kJoeComponentBaseBytes);
    EXPECT_NE(h, kJoeNoHandle);
    auto* record = static_cast<JoeComponentRecord*>(joeHandle_lock(h));
    joeComponent_init(h, record, &toolkit_test::probeDispatch, filter, &toolkit_test::probeActiveKey,
                      &toolkit_test::probePointer, 0x1234, kind);
    joeHandle_unlock(h);
    return h;
  }
  static void destroy(int32_t h) {
    auto* record = static_cast<JoeComponentRecord*>(joeHandle_lock(h));
    joeComponent_detach(h, record);
    joeComponent_unlink(record);
    joeHandle_unlock(h);
    joeHandle_free(h);
  }

  // Strings made here are destroyed at the end.
  int32_t keepString(int32_t s) {
    if (s != kJoeNoHandle) strings_.push_back(s);
    return s;
  }
  void forgetString(int32_t s) { std::erase(strings_, s); }

  static std::vector<toolkit_test::PostedEvent> takeEvents() {
    return std::exchange(toolkit_test::gEvents, {});
  }
  static std::vector<toolkit_test::Message> takeMessages() {
    return std::exchange(toolkit_test::gMessages, {});
  }
  // Runs a deferred call as the JoeGUIEvent native does.
  static int32_t runDeferred(const toolkit_test::PostedEvent& e) {
    const JoeEventRecord record = {
        e.code, e.component, e.type, {e.params[0], e.params[1], e.params[2], e.params[3]}};
    return e.handler(&record);
  }

  static int32_t key(int32_t h, int32_t type, int32_t code) {
    const JoeKeyRecord record = {h, type, code, 0};
    return joeComponent_key(&record);
  }
  // Pressed, clicked, released.
  static void click(int32_t h, int32_t code) {
    key(h, kJoeKeyPressed, code);
    key(h, kJoeKeyClicked, code);
    key(h, kJoeKeyReleased, code);
  }

  // A graphics context on the screen surface (the fixture's own).
  int32_t screenContext() {
    if (screenContext_ == -1) {
      int32_t info[9];
      joeVideo_getScreenInfo(info);
      screenContext_ = joeGraphics_createContext(info[0]);
    }
    return screenContext_;
  }
  // Shows the component when it is hidden and paints it inside one screen
  // lock, on the screen context.
  void paint(int32_t h) {
    const int32_t context = screenContext();
    joeVideo_lock();
    if (!joeComponent_isShown(h)) joeComponent_show(h, context);
    joeComponent_paint(h, context);
    joeVideo_unlock();
  }
  // The pixel of the current screen rectangle as 0xRRGGBB.
  static uint32_t pixel(int32_t x, int32_t y) {
    const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
    return kjava_gfx_toARGB(screen->pixels.get()[y * screen->width + x]) & 0xFFFFFF;
  }

  // Compares the screen's current rectangle with the reviewed golden
  // toolkit/tests/golden/<name>.png by decoded pixels (the x86-64 tree only): the
  // first differences are printed and <name>-diff.png written beside the
  // test; VS_REBASELINE=1 rewrites the golden first.
  static void shot(const char* name) {
#if defined(VS_TOOLKIT_GOLDEN_DIR)
    JkScreenInfo info;
    kjava_gfx_refreshScreenInfo(&info);
    const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
    const Picture drawn = picture_fromSurfaceRect(*screen, 0, 0, std::min<int32_t>(info.width, screen->width),
                                                  std::min<int32_t>(info.height, screen->height));
    const std::string golden = std::string(VS_TOOLKIT_GOLDEN_DIR "/") + name + ".png";
    const char* rebaseline = std::getenv("VS_REBASELINE");
    if (rebaseline != nullptr && std::strcmp(rebaseline, "1") == 0) {
      ASSERT_TRUE(picture_write(golden.c_str(), drawn)) << golden;
    }
    Picture want;
    bool colourOnly = false;
    ASSERT_TRUE(picture_read(golden.c_str(), &want, &colourOnly)) << golden;
    ASSERT_EQ(want.width, drawn.width) << name;
    ASSERT_EQ(want.height, drawn.height) << name;
    const size_t differing = picture_countDifferences(drawn, want);
    if (differing != 0) picture_reportDifferences(name, drawn, want);
    EXPECT_EQ(differing, 0u) << name << ": differing pixels";
#else
    (void)name;
#endif
  }

  // The test port's soft-key lines that the calls in between left.
  static void startSoftkeyCalls() { vsTestPort_startCapture(); }
  static std::vector<std::string> takeSoftkeyCalls() {
    const std::string trace = vsTestPort_stopCapture().trace;
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < trace.size(); at = end + 1) {
      end = trace.find('\n', at);
      if (end == std::string::npos) end = trace.size();
      if (trace.compare(at, 9, "JkSoftkey") == 0) {
        lines.push_back(trace.substr(at, end - at));
      }
    }
    return lines;
  }

 private:
  std::vector<int32_t> strings_;
  int32_t screenContext_ = -1;
  std::string deathTestStyle_;
};
