// The frame buffer's probe over the CE layer: without a raw frame buffer it
// takes the game display's properties, prints the OS version, and what it
// found bounds every later flush; with the game display closed there is no
// address to copy to.
#include <gtest/gtest.h>

#include <vector>

#include "ce/shell/gx.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "tools/testport/test_port.h"

namespace {

TEST(FrameBuffer, ProbeTakesTheGameDisplayAndPrintsTheVersion) {
  vsTestPort_startCapture();
  FrameBufferDesc desc{};
  kjava_gfx_getFrameBufferInfo(&desc);
  const TestPortCapture capture = vsTestPort_stopCapture();
  EXPECT_EQ(capture.trace, "OS ver= 4.20\n");
  EXPECT_EQ(desc.width, 240);
  EXPECT_EQ(desc.height, 320);
  EXPECT_EQ(desc.xPitch, 2);
  EXPECT_EQ(desc.yPitch, 480);
  EXPECT_EQ(desc.bitsPerPixel, 16);
  EXPECT_NE(desc.format & kfDirect565, 0u);
  EXPECT_EQ(desc.frame, 0u);
  // The game display is not open: no address, and the end reports failure.
  EXPECT_EQ(kjava_gfx_beginFrameBufferDraw(&desc), nullptr);
  EXPECT_EQ(kjava_gfx_endFrameBufferDraw(), 0);
}

TEST(FrameBuffer, ProbedSizeBoundsTheFlush) {
  FrameBufferDesc desc{};
  kjava_gfx_getFrameBufferInfo(&desc);
  // A normal rectangle reaching 254 rows past the display's bottom: only
  // the 20 rows inside the 240 x 320 buffer are written (exact-size buffer).
  const VirtualScreenGeometry geometry{2, 480, {0, 300, 240, 294}, {0, 300, 240, 274}, 0};
  ASSERT_EQ(kjava_gfx_createVirtualScreen(&geometry, nullptr, nullptr), 1);
  kjava_gfx_lockVirtualScreen();
  kjava_gfx_unlockVirtualScreen(1);
  std::vector<uint8_t> frame(480 * 320, 0xA5);
  kjava_gfx_flushVirtualScreen(frame.data());
  EXPECT_EQ(kjava_gfx_isVirtualScreenDirty(), 0);
  EXPECT_TRUE(vsTestPort_takeWindowPosts().empty());  // the window learns nothing
  for (size_t i = 0; i < frame.size(); ++i)
    ASSERT_EQ(frame[i], i < 480 * 300 ? 0xA5 : 0x00) << "byte " << i;
  kjava_gfx_destroyVirtualScreen();
  const FrameBufferDesc none{};
  kjava_gfx_recordFrameBuffer(&none);
}

}  // namespace
