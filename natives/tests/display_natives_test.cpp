// The Canvas, Displayable, Display, UiEventHandler and GameCanvas natives
// over the test port's soft-key and device stand-ins and the real virtual
// screen of the launcher's profile: key codes, names and game actions, the
// full-screen switch, soft-key labels, refused MIDP events, the displayable
// queries over the null-displayable list (with MIDlet's), and the game
// canvas's size and flush.
#include "natives/display_natives.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "natives/confirm_dialog_natives.h"
#include "natives/display_manager.h"
#include "natives/game_canvas_natives.h"
#include "natives/graphics_natives.h"
#include "natives/key_table.h"
#include "natives/tests/lcdui_natives_fixture.h"
#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/jk_surface.h"
#include "port/kjava_gfx/kjava_gfx.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "tools/testport/test_port.h"
#include "vm/core/model/class_access.h"
#include "vm/core/natives/midlet_natives.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/lifecycle/device_reset.h"
#include "vm/services/memory/memory_service.h"

namespace display_natives_test {

// Short names for the native entry points of each class the tests call.
#define C(name) Java_javax_microedition_lcdui_Canvas_##name
#define D(name) Java_javax_microedition_lcdui_Displayable_##name
#define DI(name) Java_javax_microedition_lcdui_Display_##name
#define GC(name) Java_javax_microedition_lcdui_game_GameCanvas_##name
#define G(name) Java_javax_microedition_lcdui_Graphics_##name

namespace {

// Passes a signed value, such as a negative key code, as a VM argument word.
VmWord w(int32_t v) { return static_cast<VmWord>(v); }

// Screen lock and unlock callbacks for the virtual screen; they do nothing and report 0.
int32_t lLock() { return 0; }
int32_t lUnlock() { return 0; }

class DisplayNativesTest : public LcduiNativesTest {
 protected:
  // Each test starts with a virtual screen of the launcher's layout and with no window messages
  // left over from creating it.
  void SetUp() override {
    LcduiNativesTest::SetUp();
    // The launcher's profile: normal (0, 26, 240, 274), full screen
    // (0, 0, 240, 294).
    const VirtualScreenGeometry g{2, 480, {0, 0, 240, 294}, {0, 26, 240, 274}, 0};
    ASSERT_EQ(kjava_gfx_createVirtualScreen(&g, lLock, lUnlock), 1);
    // Drains the messages sent while the screen is made, so a later count sees only the test's own
    // switches.
    vsTestPort_takeWindowPosts();
  }
  // Destroys the virtual screen and every off-screen surface a test pushed into surfaces_.
  void TearDown() override {
    kjava_gfx_destroyVirtualScreen();
    for (int32_t s : surfaces_) JkOffScreenDestroy(s);
    LcduiNativesTest::TearDown();
  }
  // Surface handle of the virtual screen, for reading its pixels.
  static int32_t screen() { return jkSurface_toHandle(kjava_gfx_getVirtualScreenSurface()); }
  // Turns a null reference into "(null)" before the base reading of a string.
  static std::string text(VmRef s) { return s == 0 ? "(null)" : RmsNativesTest::text(s); }

  // Off-screen surfaces the test created; TearDown destroys them.
  std::vector<int32_t> surfaces_;
};

TEST_F(DisplayNativesTest, KeyCodesNamesAndGameActions) {
  // Builds the game-action table; the lookups below read it.
  call(C(nFillGameActions), {});
  struct Action {
    int32_t keyCode, gameAction;
  } const actions[] = {{53, 0}, {20, 8}, {999, -1}, {49, 9}, {52, 12}, {2, 2}, {6, 6}, {42, 0}, {21, 0}};
  for (const Action& a : actions)
    EXPECT_EQ(call(C(nGetGameAction), {w(a.keyCode)}), a.gameAction) << a.keyCode;
  struct KeyOf {
    int32_t gameAction, keyCode;
  } const keys[] = {{8, 20}, {1, 1}, {9, 49}, {12, 52}, {0, 8}, {77, 0}};
  for (const KeyOf& k : keys)
    EXPECT_EQ(call(C(nGetKeyCodeOfGameAction), {w(k.gameAction)}), k.keyCode) << "action " << k.gameAction;
  EXPECT_EQ(text(static_cast<VmRef>(call(C(nGetKeyName), {35}))), "POUND");
  EXPECT_EQ(text(static_cast<VmRef>(call(C(nGetKeyName), {10}))), "SEND");
  // Key code 0 has no name, so a null reference comes back.
  EXPECT_EQ(call(C(nGetKeyName), {0}), 0);
  // Platform code 50 gives key code 2, and 0 and 77 give -1; translateKeyCode goes the other way,
  // 2 to 50, and passes codes it does not know, such as 300 or -5, through unchanged.
  EXPECT_EQ(call(D(_1getPlatformKeyCode), {0}), -1);
  EXPECT_EQ(call(D(_1getPlatformKeyCode), {50}), 2);
  EXPECT_EQ(call(D(_1getPlatformKeyCode), {77}), -1);
  EXPECT_EQ(call(D(translateKeyCode), {2}), 50);
  EXPECT_EQ(call(D(translateKeyCode), {300}), 300);
  EXPECT_EQ(call(D(translateKeyCode), {w(-5)}), -5);
}

// A refused replacement changes nothing; an accepted one keeps copies of
// the names, readable after the caller's buffers are gone.
TEST_F(DisplayNativesTest, ReplacingTheKeyTable) {
  // The caller's names, in a block of its own that it frees afterwards.
  char* names = static_cast<char*>(vsMemory_allocPointer(kKeyTableRows * 4 + 4));
  // Rows 12 to 15 and 24 are left as value-initialised rows, with no code and no name; the other
  // rows get the name "K" plus the two-digit row index and the code 100 plus the index, so row 3
  // is "K03" with code 103.
  ASSERT_NE(names, nullptr);
  std::vector<KeyRow> rows(kKeyTableRows);
  for (int32_t i = 0; i < kKeyTableRows; ++i) {
    if ((i >= 12 && i <= 15) || i == 24) continue;
    names[i * 4] = 'K';
    names[i * 4 + 1] = static_cast<char>('0' + i / 10);
    names[i * 4 + 2] = static_cast<char>('0' + i % 10);
    rows[i].keyCode = 100 + i;
    rows[i].name = names + i * 4;
    rows[i].length = 3;
  }
  // "ZOOM" sits just after the rows' names in the same block, so freeing the block also ends the
  // extension's name.
  std::memcpy(names + kKeyTableRows * 4, "ZOOM", 4);
  KeyRow extension{300, {}, 4};
  extension.name = names + kKeyTableRows * 4;

  rows[12].keyCode = 5;
  // Each refusal returns 0 and leaves the old table in place, which translateKeyCode 0 still
  // answering 48 confirms; the cases are row 12 carrying a code, two rows with the same code, a
  // name of length 0, and an extension that reuses a row's code.
  EXPECT_EQ(vsKeyTable_replace(rows.data(), nullptr, 0), 0) << "row 12 with a code";
  EXPECT_EQ(call(D(translateKeyCode), {0}), 48) << "unchanged";
  rows[12].keyCode = 0;
  rows[3].keyCode = rows[4].keyCode;
  EXPECT_EQ(vsKeyTable_replace(rows.data(), nullptr, 0), 0) << "a repeated code";
  rows[3].keyCode = 103;
  rows[5].length = 0;
  EXPECT_EQ(vsKeyTable_replace(rows.data(), nullptr, 0), 0) << "an empty name";
  rows[5].length = 3;
  extension.keyCode = 101;
  EXPECT_EQ(vsKeyTable_replace(rows.data(), &extension, 1), 0) << "an extension code of a row";
  EXPECT_EQ(call(D(translateKeyCode), {3}), 51) << "unchanged";
  extension.keyCode = 300;
  // Every fault is undone first, so this replacement is accepted and returns 1.
  EXPECT_EQ(vsKeyTable_replace(rows.data(), &extension, 1), 1);
  // The names' block is freed before the lookups, so the names read below must come from the
  // table's own copies.
  vsMemory_freePointer(names);
  EXPECT_EQ(text(static_cast<VmRef>(call(C(nGetKeyName), {103}))), "K03");
  EXPECT_EQ(text(static_cast<VmRef>(call(C(nGetKeyName), {300}))), "ZOOM");
  // The first extension row answers platform code 256 (256 to 300 and back); 257 has no second
  // extension and passes through unchanged.
  EXPECT_EQ(call(D(translateKeyCode), {256}), 300);
  EXPECT_EQ(call(D(translateKeyCode), {257}), 257);
  EXPECT_EQ(call(D(_1getPlatformKeyCode), {300}), 256);
  // Game actions are rebuilt from the new table, so they follow row positions: row 1 now holds
  // code 101 and keeps action 9, which code 49 had before.
  call(C(nFillGameActions), {});
  EXPECT_EQ(call(C(nGetGameAction), {300}), 0) << "extension rows have no game action";
  EXPECT_EQ(call(C(nGetGameAction), {101}), 9);
}

TEST_F(DisplayNativesTest, FullScreenSwitchAndSizeCache) {
  // nRefreshScreenSize returns 2 in normal mode and 0 in full screen, and fills the cache with
  // 240×274 or 240×294.
  EXPECT_EQ(call(C(nRefreshScreenSize), {}), 2) << "normal mode";
  EXPECT_EQ(call(C(nGetCachedWidth), {}), 240);
  EXPECT_EQ(call(C(nGetCachedHeight), {}), 274);
  EXPECT_EQ(call(D(nativeSetFullScreenMode), {1}), 1);
  EXPECT_EQ(call(D(nativeGetFullScreenMode), {}), 1);
  EXPECT_EQ(call(C(nRefreshScreenSize), {}), 0);
  EXPECT_EQ(call(C(nGetCachedWidth), {}), 240);
  EXPECT_EQ(call(C(nGetCachedHeight), {}), 294);
  EXPECT_EQ(call(D(nativeSetFullScreenMode), {0}), 1);
  call(C(nRefreshScreenSize), {});
  EXPECT_EQ(call(C(nGetCachedHeight), {}), 274);
  EXPECT_EQ(call(D(nativeGetFullScreenMode), {}), 0);
  EXPECT_EQ(vsTestPort_takeWindowPosts().size(), 2u) << "one window message per switch";
  // Sets the cached size directly; only the first two values are read back here.
  call(C(nSetSizeCache), {1, 2, 3});
  EXPECT_EQ(call(C(nGetCachedWidth), {}), 1);
  EXPECT_EQ(call(C(nGetCachedHeight), {}), 2);
  // Either mode's size in the normal mode, without a switch; none without
  // a screen.
  const struct {
    int32_t on;
    bool screen;
    int32_t width, height;
  } modes[] = {{1, true, 240, 294}, {0, true, 240, 274}, {1, false, 0, 0}, {0, false, 0, 0}};
  // nReadModeSize caches the size of the mode asked for without switching; once the screen is
  // destroyed, both modes give 0×0.
  for (const auto& m : modes) {
    if (!m.screen) kjava_gfx_destroyVirtualScreen();
    call(C(nReadModeSize), {w(m.on)});
    EXPECT_EQ(call(C(nGetCachedWidth), {}), m.width) << m.on << " " << m.screen;
    EXPECT_EQ(call(C(nGetCachedHeight), {}), m.height) << m.on << " " << m.screen;
  }
  // The recreated screen starts in normal mode, and nothing has switched since the drain, so no
  // messages are posted.
  const VirtualScreenGeometry g{2, 480, {0, 0, 240, 294}, {0, 26, 240, 274}, 0};
  ASSERT_EQ(kjava_gfx_createVirtualScreen(&g, lLock, lUnlock), 1);
  EXPECT_EQ(call(D(nativeGetFullScreenMode), {}), 0);
  EXPECT_EQ(vsTestPort_takeWindowPosts().size(), 0u) << "no switch";
}

TEST_F(DisplayNativesTest, SoftKeysCommandKeysAndDevice) {
  // The captured trace fixes, in order, which soft-key port calls these natives make and with
  // which arguments.
  vsTestPort_startCapture();
  call(D(nSetSoftkeyLabel), {string(0, "Back"), 1});
  call(D(nSetSoftkeyLabel), {string(0, ""), 0});
  call(D(_1setFocusState), {w(0x13)});
  call(D(_1setScrollState), {w(-1)});
  call(D(_1setScrollPosition), {1, 2, 3, 4, 5});
  call(DI(nResetSoftkeyOps), {});
  call(D(nativePaintSoftkey), {});
  call(D(nResetSoftkeyLabels), {});
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "JkSoftkeySetLabel(Back, 4, 2)\nJkSoftkeyPostOp4(3)\nJkSoftkeyPostOp2(15)\nJkSoftkeyPostOp3()\n"
            "JkSoftkeyPostOp2(0)\nJkSoftkeyPostOp4(0)\nJkSoftkeyPaint()\nJkSoftkeyResetLabels()\n");
  // A null label raises NullPointerException.
  call(D(nSetSoftkeyLabel), {0, 1});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");

  struct Kind {
    int32_t kind, key;
  } const kinds[] = {{99, -1},  {100, 21}, {101, 21}, {102, 21}, {103, 21},
                     {104, 22}, {105, 22}, {106, 22}, {107, -1}};
  for (const Kind& k : kinds) EXPECT_EQ(call(D(nGetCommandKey), {w(k.kind)}), k.key) << k.kind;
  // The order comes back as an int array, held in slot 1 so intsOf can read it.
  slot(1) = static_cast<VmRef>(call(D(nGetCommandTypeOrder), {}));
  EXPECT_EQ(intsOf(1), (std::vector<int32_t>{0, 6, 1, 3, 5, 8, 4, 2, 7}));

  vsDevice_setBacklightFlag(1);
  // A flash of -1 is refused with 0 and leaves the backlight flag set; 999 is accepted and clears
  // it, as a stop does.
  EXPECT_EQ(call(DI(nFlashBacklight), {w(-1)}), 0);
  EXPECT_EQ(vsDevice_getBacklightFlag(), 1) << "a refused flash keeps the flag";
  EXPECT_EQ(call(DI(nFlashBacklight), {999}), 1);
  EXPECT_EQ(vsDevice_getBacklightFlag(), 0);
  vsDevice_setBacklightFlag(1);
  EXPECT_EQ(call(DI(nStopBacklight), {}), 1);
  EXPECT_EQ(vsDevice_getBacklightFlag(), 0);
  EXPECT_EQ(call(DI(nVibrate), {100}), 1);
  EXPECT_EQ(call(DI(nStopVibration), {}), 1);
}

// Display's answer is the null-displayable list's, inverted, and its native
// makes the list once; MIDlet's answer is false for an alert (and null)
// alone. An int[] stands for a listed class (the fixture initialises none).
TEST_F(DisplayNativesTest, DisplayableQueries) {
  slot(0) = vsJavaHeap_newIntArray(3);
  slot(7) = 0;
  // With no list yet every non-null object counts as an application displayable, while null never
  // does.
  EXPECT_EQ(call(DI(nIsApplicationDisplayable), {slot(0)}), 1) << "no list yet";
  EXPECT_EQ(call(DI(nIsApplicationDisplayable), {slot(7)}), 0) << "null";
  // The list is made only once, so a second create also returns 0.
  EXPECT_EQ(call(DI(nCreateNullDisplayableList), {}), 0);
  EXPECT_TRUE(vsMidp2DispManager_hasNullDisplayableList());
  EXPECT_EQ(call(DI(nCreateNullDisplayableList), {}), 0) << "again";
  // Once int[] is listed, an int[] object is no longer an application displayable.
  EXPECT_EQ(vsMidp2DispManager_addNullDisplayable("[I"), 0);
  EXPECT_EQ(call(DI(nIsApplicationDisplayable), {slot(0)}), 0) << "listed";

  VmRef alertClass = 0;
  // The Alert class is loaded and marked initialised so that an Alert object can be made.
  vsNativeMethod_loadClassInto("javax/microedition/lcdui/Alert", &alertClass);
  ASSERT_NE(alertClass, 0u);
  vsClass_setInitialized(vsRef_as<ClassMirror>(alertClass)->classRecord.get());
  object(1, "javax/microedition/lcdui/Alert");
  string(2, "not an alert");
  const struct {
    const char* what;
    uint32_t slot;
    int32_t needs;
  } displayables[] = {{"an alert", 1, 0}, {"a String", 2, 1}, {"null", 7, 0}};
  for (const auto& d : displayables) {
    EXPECT_EQ(call(Java_javax_microedition_midlet_MIDlet_nativeNeedNullDisplayable, {slot(d.slot)}), d.needs)
        << d.what;
  }
  EXPECT_EQ(takePending(), "");
}

// Before the UI queues exist a MIDP event is refused: false and a warning,
// and the VM goes on.
TEST_F(DisplayNativesTest, RefusedMidpEventIsAnswered) {
  vsTestPort_startCapture();
  // With no UI queues the event is refused with 0, and the warning names all five arguments.
  EXPECT_EQ(call(Java_javax_microedition_lcdui_UiEventHandler_nPostMidpEvent, {1, 2, 3, 4, w(-5)}), 0);
  EXPECT_NE(vsTestPort_stopCapture().trace.find(
                "## fail post MIDP event type:1 param1:2 param2:3 param3:4 param4:-5\n"),
            std::string::npos);
  EXPECT_EQ(takePending(), "");
}

// The full-screen size in normal mode: the virtual screen's, with no
// window message and the mode unchanged.
TEST_F(DisplayNativesTest, GameCanvasFullScreenSizeWithoutSwitching) {
  // Full-screen size is read while the screen stays in normal mode: no window message, and the
  // screen info still reports normal mode with height 274.
  EXPECT_EQ(call(GC(nGetFullScreenWidth), {}), 240);
  EXPECT_EQ(call(GC(nGetFullScreenHeight), {}), 294);
  EXPECT_TRUE(vsTestPort_takeWindowPosts().empty());
  JkScreenInfo info;
  kjava_gfx_refreshScreenInfo(&info);
  EXPECT_EQ(info.mode, kJkScreenModeNormal);
  EXPECT_EQ(info.height, 274);
  EXPECT_EQ(call(GC(nQueryStub), {}), 0);
  // A null GameCanvas raises NullPointerException.
  call(GC(nGetImageId), {0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
}

// Flushes of a patterned buffer: in place, at the position, the whole
// screen for a rectangle past 2^16, nothing for the hook alone.
TEST_F(DisplayNativesTest, GameCanvasFlush) {
  // A full-screen buffer filled with a pattern that differs from pixel to pixel, so a copy from
  // the wrong offset shows up.
  const int32_t buffer = JkOffScreenCreate(240, 294);
  surfaces_.push_back(buffer);
  std::vector<uint32_t> pattern;
  for (int32_t i = 0; i < 240 * 294; ++i)
    pattern.push_back(0xFF000000u | static_cast<uint32_t>(i * 0x20409u));
  JkGraphicsContext* painter = JkGraphicsCreateContext(buffer);
  JkVideoDrawRegionARGBImage(painter, pattern.data(), 240 * 294, 240, 0, 0, 0);
  JkGraphicsDestroyContext(painter);
  // The expected pixels are read back from the buffer, not from the pattern, so any change the
  // buffer's format makes to the colours is included.
  const std::vector<uint32_t> source = pixels(buffer);

  struct Case {
    int32_t x, y, width, height;
    bool atPosition;
    const char* what;
  } const cases[] = {{10, 20, 30, 40, false, "in place"},
                     {10, 20, 30, 40, true, "at the position"},
                     {220, 260, 30, 40, true, "at the position, cut by the screen's edges"},
                     {0, 0, 65536, 65536, false, "a rectangle past 2^16"},
                     {5, 5, 0, 10, false, "no width"}};
  for (const Case& c : cases) {
    // A fresh screen context for each case; -1 would mean none could be made.
    const int32_t context = call(GC(nCreateScreenContext), {});
    ASSERT_NE(context, -1);
    const std::vector<uint32_t> before = pixels(screen());
    // Arguments: rectangle, screen context, buffer, hook-only flag 0, and the at-position flag.
    call(GC(nFlush),
         {w(c.x), w(c.y), w(c.width), w(c.height), w(context), w(buffer), 0, c.atPosition ? 1u : 0u});
    std::vector<uint32_t> want = before;
    // Only the 274 rows of the normal-mode screen are checked; for the case at (220, 260), that
    // leaves 20 columns and 14 rows of the 30×40 rectangle.
    for (int32_t y = 0; y < 274; ++y) {
      for (int32_t x = 0; x < 240; ++x) {
        // The right and bottom edges are summed in 64 bits, so x plus width cannot overflow.
        if (x < c.x || y < c.y || int64_t{x} >= int64_t{c.x} + c.width ||
            int64_t{y} >= int64_t{c.y} + c.height)
          continue;
        // In place, the buffer's pixel at the same point is copied; at the position, the buffer's
        // origin lands on (x, y).
        want[y * 240 + x] = c.atPosition ? source[(y - c.y) * 240 + (x - c.x)] : source[y * 240 + x];
      }
    }
    EXPECT_EQ(firstDifference(pixels(screen()), want, 240), "") << c.what;
    call(GC(nDestroyContext), {w(context)});
    // Clear the screen again for the next case.
    JkGraphicsContext* eraser = JkGraphicsCreateContext(screen());
    JkGraphicsSetColor(eraser, 0);
    const int32_t all[4] = {0, 0, 240, 294};
    JkGraphicsFillRect(eraser, all);
    JkGraphicsDestroyContext(eraser);
  }

  // With the hook flag set, nFlush draws nothing and leaves the context's clip as it was.
  const int32_t context = call(GC(nCreateScreenContext), {});
  JkGraphicsContext* c = vsWord_toPointer<JkGraphicsContext>(static_cast<VmWord>(context));
  const int32_t clip[4] = {1, 2, 3, 4};
  JkGraphicsSetClip(c, clip);
  const std::vector<uint32_t> before = pixels(screen());
  call(GC(nFlush), {0, 0, 240, 274, w(context), w(buffer), 1, 0});
  EXPECT_EQ(firstDifference(pixels(screen()), before, 240), "") << "the hook alone";
  int32_t after[4];
  JkGraphicsGetClip(c, after);
  EXPECT_EQ(std::vector<int32_t>(after, after + 4), std::vector<int32_t>(clip, clip + 4));
  call(GC(nDestroyContext), {w(context)});
}

// A scene drawn on the display's Graphics (surface 0) between the screen's
// lock and unlock leaves the screen equal to the same scene drawn on a
// mutable image, and dirty.
TEST_F(DisplayNativesTest, ScreenGraphicsDrawsAsOnAnImage) {
  // The same scene is drawn twice, first on a 240×274 mutable image and then on surface 0, the
  // display.
  const int32_t image = JkOffScreenCreate(240, 274);
  surfaces_.push_back(image);
  std::vector<int32_t> argb;
  for (int32_t i = 0; i < 6 * 5; ++i) argb.push_back(static_cast<int32_t>(0xFF000000u | (i * 0x071321u)));
  for (int32_t target : {image, 0}) {
    // A fresh Graphics object for each pass, with its size, target surface and native context set
    // by hand.
    object(0, "javax/microedition/lcdui/Graphics");
    setInt(0, "WIDTH", 240);
    setInt(0, "HEIGHT", 274);
    setInt(0, "_nIdScreen", target);
    setInt(0, "_nId", call(G(nCreateContext), {slot(0), w(target)}));
    ASSERT_EQ(takePending(), "");
    // Drawing on surface 0 happens only between the screen's lock and its unlock with 1.
    if (target == 0) JkVideoLock();
    call(G(setUpperClip), {slot(0), 0, 0, 240, 274});
    call(G(clearRect), {slot(0)});
    call(G(setClip), {slot(0), 0, 0, 240, 274});
    call(G(translate), {slot(0), 7, 9});
    call(G(setColor__III), {slot(0), 200, 40, 90});
    call(G(fillRect), {slot(0), 3, 4, 50, 30});
    // The translation and clips move some shapes partly outside the surface, so clipping is
    // compared as well.
    call(G(drawLine), {slot(0), w(-7), w(-9), 232, 264});
    call(G(setClip), {slot(0), 20, 20, 100, 120});
    call(G(fillArc), {slot(0), 10, 10, 90, 70, 45, 200});
    // drawRGB of the 6×5 array with scan length 6, at (30, 100), with no alpha processing.
    call(G(drawRGB), {slot(0), ints(1, argb), 0, 6, 30, 100, 6, 5, 0});
    call(G(setClip), {slot(0), w(-7), w(-9), 240, 274});
    call(G(fillTriangle), {slot(0), 150, 10, 220, 90, 120, 200});
    if (target == 0) JkVideoUnlock(1);
    ASSERT_EQ(takePending(), "");
  }
  // Identical pixels, and the screen marked dirty by the unlocked draw.
  EXPECT_EQ(firstDifference(pixels(screen()), pixels(image), 240), "");
  EXPECT_EQ(kjava_gfx_isVirtualScreenDirty(), 1);
}

// The dialog's soft keys from the device's command keys, its clip and
// cleared area through a context, and the display queries it forwards.
TEST_F(DisplayNativesTest, ConfirmDialogDisplayNatives) {
#define DIALOG(name) Java_com_vostel_security_midp20_UserConfirmDialogImpl_##name
  // Accept and reject map to soft keys 1 and 2; command kind 104 gives key 22, as nGetCommandKey
  // does, and 7 gives -1.
  EXPECT_EQ(call(DIALOG(acceptKey), {}), 1);
  EXPECT_EQ(call(DIALOG(rejectKey), {}), 2);
  EXPECT_EQ(call(DIALOG(displayCommandKey), {104}), 22);
  EXPECT_EQ(call(DIALOG(displayCommandKey), {7}), -1);
  EXPECT_EQ(call(DIALOG(displayFullScreenMode), {}), 0);
  // The dialog reports the display's mode, so it follows this switch.
  call(D(nativeSetFullScreenMode), {1});
  EXPECT_EQ(call(DIALOG(displayFullScreenMode), {}), 1);

  const int32_t surface = JkOffScreenCreate(8, 6);
  surfaces_.push_back(surface);
  JkGraphicsContext* context = JkGraphicsCreateContext(surface);
  // The dialog natives take the context pointer as a word handle.
  const int32_t handle = static_cast<int32_t>(vsWord_fromPointer(context));
  call(DIALOG(setClip), {w(handle), 1, 2, 3, 4});
  int32_t clip[4];
  JkGraphicsGetClip(context, clip);
  EXPECT_EQ(std::vector<int32_t>(clip, clip + 4), (std::vector<int32_t>{1, 2, 3, 4}));
  // clearArea at (2, 1), 3×2, fills x 2 to 4 and y 1 to 2 with 0xF8F8F8; the rest stays 0.
  call(DIALOG(clearArea), {w(handle), 2, 1, 3, 2});
  std::vector<uint32_t> want(8 * 6, 0);
  for (int32_t y = 1; y < 3; ++y)
    for (int32_t x = 2; x < 5; ++x) want[y * 8 + x] = 0xF8F8F8;
  EXPECT_EQ(firstDifference(pixels(surface), want, 8), "");
  // A handle of -1 has no context, so nothing is drawn.
  call(DIALOG(clearArea), {w(-1), 0, 0, 8, 6});
  EXPECT_EQ(firstDifference(pixels(surface), want, 8), "") << "no context: nothing";
  JkGraphicsDestroyContext(context);
#undef DIALOG
}

// The suppression flag lands in the canvas; its screen context is freed
// once by the finalizer.
TEST_F(DisplayNativesTest, GameCanvasFlagAndFinalizer) {
  object(0, "javax/microedition/lcdui/game/GameCanvas");
  // The suppression flag is written to the canvas's boolean field m_bSuppressGameKey.
  call(GC(nSetSuppressGameKey), {slot(0), 1});
  EXPECT_EQ(vsNativeMethod_getFieldByName("m_bSuppressGameKey", "Z", slot(0)), 1);
  call(GC(nSetSuppressGameKey), {slot(0), 0});
  EXPECT_EQ(vsNativeMethod_getFieldByName("m_bSuppressGameKey", "Z", slot(0)), 0);
  // Making a screen context adds one live graphics block; finalizing frees it and sets m_Graphics
  // to -1, so the second finalize frees nothing more.
  const uint32_t live = jkGfx_liveBlocks();
  setInt(0, "m_Graphics", call(GC(nCreateScreenContext), {}));
  EXPECT_EQ(jkGfx_liveBlocks(), live + 1);
  call(GC(finalize), {slot(0)});
  call(GC(finalize), {slot(0)});
  EXPECT_EQ(getInt(0, "m_Graphics"), -1);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
}

}  // namespace

}  // namespace display_natives_test
