// The display back end on the headless device: a window made as the VM
// window is opens the game display, the frame-buffer probe finds it, the
// virtual screen takes the window's measured geometry, and a drawing pass of
// shapes, an image and text flushed through the begin / flush / end calls
// shows on the device screen, in the normal and then the full-screen
// rectangle.
#include <gtest/gtest.h>

#include <string>

#include "ce/proc/process.h"
#include "ce/shell/gx.h"
#include "ce/testing/devroot.h"
#include "ce/testing/pngcompare.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/window.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "port/kjava_gfx/kjava_gfx_display.h"
#include "tools/testport/test_port.h"

namespace {

// The soft-key bar's rows, which full screen gives to the MIDlet.
constexpr int32_t kBarHeight = 20;

std::string golden(const std::string& name) { return std::string(VS_GOLDEN_DIR) + "/" + name; }

LRESULT lProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A pass over the whole current rectangle: background, shapes, an image,
// text, unlock 1.
void lDraw(int32_t height) {
  JkScreenInfo info;
  kjava_gfx_refreshScreenInfo(&info);
  int32_t words[kJkVideoPropertyWords];
  JkVideoGetScreenInfo(words);
  JkGraphicsContext* g = JkGraphicsCreateContext(words[0]);
  ASSERT_NE(g, kJkNoGraphicsContext);
  JkVideoLock();
  const int32_t all[] = {0, 0, 240, height};
  JkGraphicsSetColor(g, 0xFFFFFF);
  JkGraphicsFillRect(g, all);
  const int32_t box[] = {10, 10, 100, 60};
  JkGraphicsSetColor(g, 0xFF0000);
  JkGraphicsFillRect(g, box);
  JkGraphicsSetColor(g, 0x0000FF);
  JkGraphicsDrawLine(g, 0, 0, 239, height - 1);
  const int32_t arc[] = {120, 100, 80, 80};
  JkGraphicsSetColor(g, 0x00FF00);
  JkGraphicsFillArc(g, arc, 0, 270);
  const int32_t xs[] = {20, 100, 60};
  const int32_t ys[] = {height - 10, height - 10, height - 60};
  JkGraphicsSetColor(g, 0x804020);
  JkGraphicsFillTriangle(g, xs, ys);
  // A 12 x 8 image: a 4 x 4 checkerboard of magenta and yellow.
  uint32_t argb[12 * 8];
  for (int32_t i = 0; i < 12 * 8; ++i) argb[i] = ((i % 12) / 4 + i / 48) % 2 != 0 ? 0xFFFF00FF : 0xFFFFFF00;
  int32_t error = 0;
  const int32_t image = JkImageCreateFromARGB(argb, 12, 8, 0, &error);
  ASSERT_NE(image, kJkInvalidHandle);
  JkGraphicsDrawImage(g, image, 200, 20, 0);
  JkImageDestroy(image);
  const std::u16string text = u"Text \u0416\u3042 on the screen";
  JkGraphicsSetColor(g, 0x000000);
  JkGraphicsDrawChars(g, reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), 8, 80);
  JkVideoUnlock(1);
  JkGraphicsDestroyContext(g);
}

void lFlush(const FrameBufferDesc& desc) {
  uint8_t* frame = kjava_gfx_beginFrameBufferDraw(&desc);
  ASSERT_NE(frame, nullptr);
  kjava_gfx_flushVirtualScreen(frame);
  EXPECT_EQ(kjava_gfx_endFrameBufferDraw(), 1);
  EXPECT_EQ(kjava_gfx_isVirtualScreenDirty(), 0);
}

TEST(HeadlessDevice, VirtualScreenReachesTheDeviceScreen) {
  CeDeviceRoot root;
  CeServer server;
  vsCeProc_start();
  WNDCLASSW wc{};
  wc.lpfnWndProc = lProc;
  wc.lpszClassName = u"VmScreenTest";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"VmScreenTest", u"VM", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(GXOpenDisplay(window, GX_FULLSCREEN), 1);

  vsTestPort_startCapture();
  FrameBufferDesc desc{};
  kjava_gfx_getFrameBufferInfo(&desc);
  EXPECT_EQ(vsTestPort_stopCapture().trace, "OS ver= 4.20\n");
  EXPECT_EQ(desc.width, 240);
  EXPECT_EQ(desc.height, 320);
  EXPECT_EQ(desc.xPitch, 2);
  EXPECT_EQ(desc.yPitch, 480);
  EXPECT_EQ(desc.bitsPerPixel, 16);
  EXPECT_NE(desc.format & kfDirect565, 0u);

  // The geometry as the VM window measures it: the client area, and the
  // same with the soft-key bar's rows for full screen.
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  const int16_t x = int16_t(origin.x), y = int16_t(origin.y);
  const int16_t w = int16_t(client.right), h = int16_t(client.bottom);
  const VirtualScreenGeometry geometry{desc.xPitch, desc.yPitch, {x, y, w, int16_t(h + kBarHeight)}, {x, y, w, h}, 0};
  // What midprun uses on the default profile.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 26);
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 274);
  ASSERT_EQ(kjava_gfx_createVirtualScreen(&geometry, nullptr, nullptr), 1);
  JkFontInitialize();

  lDraw(274);
  lFlush(desc);
  EXPECT_EQ(vsCeTest_screenDiffers(golden("device_normal.png")), "");

  EXPECT_EQ(kjava_gfx_setFullScreen(1), 1);
  ASSERT_TRUE(MoveWindow(window, x, y, w, h + kBarHeight, TRUE));
  lDraw(294);
  lFlush(desc);
  EXPECT_EQ(vsCeTest_screenDiffers(golden("device_full_screen.png")), "");

  JkFontFinalize();
  kjava_gfx_destroyVirtualScreen();
  GXCloseDisplay();
  DestroyWindow(window);
  vsTestPort_takeWindowPosts();
}

}  // namespace
