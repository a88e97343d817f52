// The display back end: screen information, the full-screen switch, the
// flush into canary-filled frame buffers, the lock and unlock callbacks, a
// failed create, screen contexts, and no torn frame beside a drawing thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "tools/testport/test_port.h"

namespace {

// Frame buffers start filled with this byte, so any byte still equal to it was not written by the
// flush; a pixel read as 0xA5A5 means nothing was copied there.
constexpr uint8_t kCanary = 0xA5;

// The launcher's default profile: normal (0, 26, 240, 274), full screen
// (0, 26, 240, 294), pitches 2 and 480.
VirtualScreenGeometry profile(int32_t xPitch = 2, int32_t yPitch = 480) {
  return {xPitch, yPitch, {0, 26, 240, 294}, {0, 26, 240, 274}, 0};
}

// lLock returns 7 so a test can see that JkVideoLock passes the callback's result through.
int gLocks = 0;
int gUnlocks = 0;
int32_t lLock() { return ++gLocks, 7; }
int32_t lUnlock() { return ++gUnlocks, 0; }

class Display : public ::testing::Test {
 protected:
  // The counters reset and pending window posts are drained so each test sees only its own.
  void SetUp() override {
    gLocks = gUnlocks = 0;
    vsTestPort_takeWindowPosts();
  }
  // Recording an empty frame buffer description keeps one test's layout from reaching the next.
  void TearDown() override {
    kjava_gfx_destroyVirtualScreen();
    const FrameBufferDesc none{};
    kjava_gfx_recordFrameBuffer(&none);
  }
  void create(const VirtualScreenGeometry& g = profile()) {
    ASSERT_EQ(kjava_gfx_createVirtualScreen(&g, lLock, lUnlock), 1);
  }
  static int32_t screen() { return jkSurface_toHandle(kjava_gfx_getVirtualScreenSurface()); }
  // The screen information is compared as 11 32-bit words.
  static std::vector<int32_t> info() {
    JkScreenInfo i;
    kjava_gfx_refreshScreenInfo(&i);
    std::vector<int32_t> w(11);
    std::memcpy(w.data(), &i, sizeof i);
    return w;
  }
  // Fills the whole virtual screen with pixel p in one drawing pass, a row
  // copied at a time (a store per pixel, in unoptimized test code, made the
  // drawing thread of NoTornFrames most of this program's time).
  static void paint(uint16_t p, int32_t setDirty) {
    JkSurface* s = kjava_gfx_getVirtualScreenSurface();
    const std::vector<uint16_t> row(static_cast<size_t>(s->width), p);
    JkVideoLock();
    uint16_t* pixels = s->pixels.get();
    for (int32_t y = 0; y < s->height; ++y)
      std::memcpy(pixels + static_cast<size_t>(y) * row.size(), row.data(), row.size() * sizeof row[0]);
    JkVideoUnlock(setDirty);
  }
};

// The low value fills bits 0..15: packed(240, 274) is 0x011200F0.
int32_t packed(int16_t low, int16_t high) {
  return int32_t(uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16);
}

TEST_F(Display, ScreenInformationAndTheFullScreenSwitch) {
  int32_t words[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(words);
  EXPECT_EQ(words[0], -1) << "before create";
  create();
  EXPECT_EQ(info(), (std::vector<int32_t>{screen(), 0, packed(240, 274), 1, 32768, 2, 0, 0, 0, 1, 2}));
  JkVideoGetScreenInfo(words);
  EXPECT_EQ(std::vector<int32_t>(words, words + 9),
            (std::vector<int32_t>{screen(), 1, 32768, 2, 0, 0, 0, 1, 2}));
  EXPECT_EQ(JkOffScreenGetHeight(screen()), 274);

  // The switch posts exactly one window message, message 1190 with wParam 1 to enter full screen
  // and 0 to leave it.
  EXPECT_EQ(kjava_gfx_setFullScreen(1), 1);
  const auto posts = vsTestPort_takeWindowPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].message, 1190u);
  EXPECT_EQ(posts[0].wParam, 1u);
  EXPECT_EQ(posts[0].lParam, 0);
  // Not shown until the next JkVideoGetScreenInfo.
  EXPECT_EQ(JkOffScreenGetHeight(screen()), 274);
  JkVideoGetScreenInfo(words);
  // Word 8 reads 0 in full screen and 2 in the normal rectangle.
  EXPECT_EQ(words[8], 0);
  EXPECT_EQ(JkOffScreenGetHeight(screen()), 294);
  EXPECT_EQ(JkOffScreenGetWidth(screen()), 240);
  EXPECT_EQ(kjava_gfx_getVirtualScreenSurface()->width, 240);
  EXPECT_EQ(kjava_gfx_getVirtualScreenSurface()->height, 294);
  {
    JkGraphicsContext* c = JkGraphicsCreateContext(screen());
    int32_t clip[4];
    JkGraphicsGetClip(c, clip);
    EXPECT_EQ(clip[3], 294);
    EXPECT_EQ(jkGfxVideo_screenContext(), c);
    JkGraphicsDestroyContext(c);
  }

  EXPECT_EQ(kjava_gfx_setFullScreen(0), 1);
  const auto back = vsTestPort_takeWindowPosts();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].wParam, 0u);
  JkVideoGetScreenInfo(words);
  EXPECT_EQ(words[8], 2);
  EXPECT_EQ(JkOffScreenGetHeight(screen()), 274);
  JkGraphicsContext* c = JkGraphicsCreateContext(screen());
  int32_t clip[4];
  JkGraphicsGetClip(c, clip);
  EXPECT_EQ(std::vector<int32_t>(clip, clip + 4), (std::vector<int32_t>{0, 0, 240, 274}));
  JkGraphicsDestroyContext(c);

  kjava_gfx_destroyVirtualScreen();
  JkVideoGetScreenInfo(words);
  EXPECT_EQ(words[0], -1) << "after destroy";
}

// With allocation failing, create returns 0, frees every block it took (the live count is
// unchanged) and leaves no screen handle.
TEST_F(Display, FailedCreateLeavesNoScreen) {
  const uint32_t live = jkGfx_liveBlocks();
  jkGfx_failAllocation(1);
  const VirtualScreenGeometry g = profile();
  EXPECT_EQ(kjava_gfx_createVirtualScreen(&g, lLock, lUnlock), 0);
  jkGfx_failAllocation(0);
  EXPECT_EQ(jkGfx_liveBlocks(), live);
  int32_t words[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(words);
  EXPECT_EQ(words[0], -1);
}

TEST_F(Display, LockAndUnlockCallOneCallbackEach) {
  create();
  EXPECT_EQ(JkVideoLock(), 7);
  EXPECT_EQ(gLocks, 1);
  EXPECT_EQ(gUnlocks, 0);
  JkVideoUnlock(0);
  EXPECT_EQ(gUnlocks, 1);
  EXPECT_EQ(kjava_gfx_isVirtualScreenDirty(), 0);
  JkVideoLock();
  JkVideoUnlock(1);
  EXPECT_EQ(gLocks, 2);
  EXPECT_EQ(gUnlocks, 2);
  EXPECT_EQ(kjava_gfx_isVirtualScreenDirty(), 1);
}

// A frame buffer of rows x pitch bytes, with canaries around it.
struct FrameBuffer {
  // 32 canary bytes lie on each side of the buffer; data() points past the first 32. at() reads
  // through memcpy, so odd pitches need no alignment.
  FrameBuffer(size_t bytes) : block(bytes + 64, kCanary) {}
  uint8_t* data() { return block.data() + 32; }
  uint16_t at(int32_t x, int32_t y, int32_t xPitch, int32_t yPitch) {
    uint16_t p;
    std::memcpy(&p, data() + int64_t{x} * xPitch + int64_t{y} * yPitch, 2);
    return p;
  }
  std::vector<uint8_t> block;
};

// Every byte of the frame buffer is either a canary or a copied pixel of the
// current rectangle, which lands at x * x pitch + y * y pitch.
void expectCopied(FrameBuffer& fb, const VirtualScreenGeometry& g, int32_t fbWidth,
                  int32_t fbHeight, uint16_t pixel, const char* what) {
  // The expected block clips the rectangle to the buffer's width and height. A reported byte
  // offset is relative to data(), so a negative one lies in the leading canaries.
  std::vector<uint8_t> expected(fb.block.size(), kCanary);
  const ClipRect& r = g.fullScreenFlag != 0 ? g.fullScreen : g.normal;
  for (int32_t y = 0; y < r.height && r.y + y < fbHeight; ++y)
    for (int32_t x = 0; x < r.width && r.x + x < fbWidth; ++x)
      std::memcpy(&expected[32 + size_t(r.x + x) * g.xPitch + size_t(r.y + y) * g.yPitch], &pixel, 2);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(fb.block[i], expected[i]) << what << ": first difference at byte " << int64_t(i) - 32;
}

TEST_F(Display, FlushCopiesTheCurrentRectangleWhenDirty) {
  struct Layout {
    const char* name;
    int32_t xPitch, yPitch, width, height;
  };
  // With the normal rectangle at y 26 and 274 rows, 300 rows fit it exactly; 200 pixels wide
  // leaves columns 200 to 239 uncopied.
  const Layout layouts[] = {
      {"one block", 2, 480, 240, 320},
      {"padded rows", 2, 544, 240, 320},
      {"200 pixels wide", 2, 400, 200, 320},
      {"x pitch 4", 4, 960, 240, 320},
      {"300 rows", 2, 480, 240, 300},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const VirtualScreenGeometry g = profile(l.xPitch, l.yPitch);
    create(g);
    const FrameBufferDesc desc{0, 16, l.xPitch, l.yPitch, l.width, l.height, 0};
    kjava_gfx_recordFrameBuffer(&desc);
    FrameBuffer fb(size_t(l.yPitch) * l.height);
    const std::vector<uint8_t> untouched = fb.block;
    // A clean screen and a pass unlocked with 0 both leave every byte untouched; only the dirty
    // flush copies, and it clears the dirty flag.
    kjava_gfx_flushVirtualScreen(fb.data());
    EXPECT_EQ(fb.block, untouched) << "clean flush";
    paint(0x1357, 0);
    kjava_gfx_flushVirtualScreen(fb.data());
    EXPECT_EQ(fb.block, untouched) << "after unlock 0";
    paint(0x1357, 1);
    kjava_gfx_flushVirtualScreen(fb.data());
    expectCopied(fb, g, l.width, l.height, 0x1357, l.name);
    EXPECT_EQ(kjava_gfx_isVirtualScreenDirty(), 0);
    kjava_gfx_destroyVirtualScreen();
  }
}

// A drawing thread fills the screen in one of two colours per pass while a
// flushing thread copies: every copied frame is one colour.
TEST_F(Display, NoTornFrames) {
#if defined(__arm__)
  constexpr int kPasses = 1000;
#else
  constexpr int kPasses = 10000;
#endif
  VirtualScreenGeometry g = profile();
  // Moving the normal rectangle to the origin makes it fill the 480 x 274 byte buffer exactly.
  g.normal = {0, 0, 240, 274};
  create(g);
  std::atomic<bool> done{false};
  std::thread drawer([&] {
    for (int i = 0; i < kPasses; ++i) paint(i % 2 != 0 ? 0xFFFF : 0x0001, 1);
    done = true;
  });
  FrameBuffer fb(480 * 274);
  int frames = 0;
  int torn = 0;
  while (!done) {
    // Busy-waits until the drawer has unlocked a dirty pass.
    if (kjava_gfx_isVirtualScreenDirty() == 0)
      continue;
    kjava_gfx_flushVirtualScreen(fb.data());
    const uint16_t first = fb.at(0, 0, 2, 480);
    // The screen went clean between the check and the flush, so nothing was copied and the frame
    // is not counted.
    if (first == 0xA5A5)
      continue;
    ++frames;
    // Every 16th column is sampled; setting y to 274 ends the row loop after the first mismatch.
    for (int32_t y = 0; y < 274; ++y)
      for (int32_t x = 0; x < 240; x += 16)
        if (fb.at(x, y, 2, 480) != first) {
          ++torn;
          y = 274;
          break;
        }
  }
  drawer.join();
  EXPECT_EQ(torn, 0) << "of " << frames << " frames";
}

}  // namespace
