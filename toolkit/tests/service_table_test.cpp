// The calls through the VM's service table: handle and memory checks, the
// drawing guards, the region adapter, the soft keys, and allocation that
// never collects.
#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace service_table_test {

// The VM's table with the three guarded drawing slots counting their calls.
int32_t gDrawn[3];
// A copy of the VM's table with its three guarded drawing slots replaced. Installing it lets the
// test see whether each guard passed a call through.
JoeServiceTable gCounting;

TEST_F(ToolkitFixture, DrawingGuardsSkipEmptyShapes) {
  // The VM table is copied first so that every other slot still works. The lambdas capture
  // nothing, so they convert to the slots' plain function pointers.
  gCounting = joeServiceTable_vm;
  gCounting.drawRect = [](int32_t, const int32_t*) { return ++gDrawn[0]; };
  gCounting.fillRect = [](int32_t, const int32_t*) { return ++gDrawn[1]; };
  gCounting.drawChars = [](int32_t, const uint16_t*, int32_t, int32_t, int32_t) { return ++gDrawn[2]; };
  joeService_set(&gCounting);
  const uint16_t text[] = {'a'};
  struct Case {
    int32_t w, h;
    int32_t outline, fill;
  };
  // A negative width or height draws nothing at all. A zero width or height still draws the
  // outline but no fill, and 1 x 1 draws both.
  const Case cases[] = {{-1, 5, 0, 0}, {5, -1, 0, 0}, {0, 5, 1, 0}, {5, 0, 1, 0}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    gDrawn[0] = gDrawn[1] = 0;
    const int32_t rect[4] = {0, 0, c.w, c.h};
    joeDraw_rect(1, rect);
    joeDraw_fillRect(1, rect);
    EXPECT_EQ(gDrawn[0], c.outline);
    EXPECT_EQ(gDrawn[1], c.fill);
  }
  // Chars are passed on only when the count is positive; -1 and 0 make no call.
  for (const int32_t count : {-1, 0, 1}) {
    gDrawn[2] = 0;
    joeDraw_chars(1, text, count, 0, 0);
    EXPECT_EQ(gDrawn[2], count > 0 ? 1 : 0) << count;
  }
  // Restores the VM table, so the counting lambdas do not stay installed after this test.
  joeService_set(&joeServiceTable_vm);
}

TEST_F(ToolkitFixture, HandleAndMemoryChecks) {
  // A null pointer, or a handle of 0 or -1, reports error 4. A handle that was valid but has been
  // freed reports 7 instead.
  EXPECT_TOOLKIT_ERROR(joeMem_free(nullptr), 4);
  EXPECT_TOOLKIT_ERROR(joePointer_free(nullptr), 4);
  EXPECT_TOOLKIT_ERROR(joeHandle_lock(0), 4);
  EXPECT_TOOLKIT_ERROR(joeHandle_lock(-1), 4);
  EXPECT_TOOLKIT_ERROR(joeHandle_unlock(0), 4);
  EXPECT_TOOLKIT_ERROR(joeHandle_unlock(-1), 4);
  EXPECT_TOOLKIT_ERROR(joeHandle_free(-1), 4);
  // A negative size gives null or no handle, not a reported error.
  EXPECT_EQ(joeMem_alloc(-1), nullptr);
  EXPECT_EQ(joeHandle_alloc(-1), kJoeNoHandle);
  // A freed handle is no longer lockable.
  const int32_t h = joeHandle_alloc(16);
  ASSERT_NE(h, kJoeNoHandle);
  joeHandle_free(h);
  EXPECT_TOOLKIT_ERROR(joeHandle_lock(h), 7);
  void* block = joeMem_alloc(8);
  ASSERT_NE(block, nullptr);
  // The test expects the last byte of a fresh 8-byte block to read 0.
  EXPECT_EQ(static_cast<uint8_t*>(block)[7], 0);
  joeMem_free(block);
}

TEST_F(ToolkitFixture, ExhaustedHandlesAnswerMinusOneWithoutCollecting) {
  // Puts a string in slot 0 and records its word. Handles of 1 MiB are then allocated until none
  // is left; the cap of 100000 stops the loop if the handles never run out. If an allocation
  // collected, the slot's word would change.
  string(0, "kept in place");
  const VmWord before = slot(0);
  std::vector<int32_t> handles;
  for (int32_t h; (h = joeHandle_alloc(1024 * 1024)) != kJoeNoHandle;) {
    handles.push_back(h);
    ASSERT_LT(handles.size(), 100000u);
  }
  EXPECT_FALSE(handles.empty());
  EXPECT_EQ(slot(0), before) << "an object moved: the allocation collected";
  EXPECT_EQ(text(slot(0)), "kept in place");
  // Every handle is freed so that later tests have memory again.
  for (const int32_t h : handles) joeHandle_free(h);
}

TEST_F(ToolkitFixture, RegionNarrowerThanItsScanInksItsColumnsOnly) {
  // A 6 x 3 surface is filled white, then covered through a 2 x 3 region. Each row of the region
  // starts scan 5 further on from offset 1, so it reads elements 1-2, 6-7 and 11-12 of the 16.
  // Only columns 1 and 2 turn blue.
  const int32_t surface = JkOffScreenCreate(6, 3);
  ASSERT_GT(surface, 0);
  const int32_t context = joeGraphics_createContext(surface);
  ASSERT_NE(context, -1);
  const int32_t white[4] = {0, 0, 6, 3};
  joeGraphics_setColor(context, 0xFFFFFFFF);
  joeDraw_fillRect(context, white);
  // 3 rows of scan 5 from offset 1; 2 columns at (1, 0).
  std::vector<uint32_t> argb(16, 0xFF0000FF);
  joeDraw_regionARGB(context, argb.data(), 1, 5, 1, 0, 2, 3, 0);
  // The surface keeps 16-bit colour, so a full 0xFF channel reads back as 0xF8.
  const uint32_t W = 0xF8F8F8, B = 0x0000F8;  // as the 16-bit surface keeps them
  EXPECT_EQ(firstDifference(pixels(surface), {W, B, B, W, W, W, W, B, B, W, W, W, W, B, B, W, W, W}, 6), "");
  joeGraphics_freeContext(context);
  JkOffScreenDestroy(surface);
}

TEST_F(ToolkitFixture, SoftkeyCallsReachThePort) {
  const uint16_t ok[] = {'O', 'K'};
  // Starts recording the calls that reach the port. The expected record lists op3 with no
  // arguments, while the other calls show theirs.
  startSoftkeyCalls();
  joeSoftkey_setLabel(ok, 2, 1);
  EXPECT_EQ(joeSoftkey_resetLabels(), 1);
  joeSoftkey_op2(3);
  joeSoftkey_op3(7, 8, 9);
  joeSoftkey_op4(4);
  joeSoftkey_paint();
  EXPECT_EQ(takeSoftkeyCalls(),
            (std::vector<std::string>{"JkSoftkeySetLabel(OK, 2, 1)", "JkSoftkeyResetLabels()",
                                      "JkSoftkeyPostOp2(3)", "JkSoftkeyPostOp3()", "JkSoftkeyPostOp4(4)",
                                      "JkSoftkeyPaint()"}));
  // The nativeDialog slot answers 0 when given zeros and nulls.
  EXPECT_EQ(joeServiceTable_vm.nativeDialog(0, 0, -1, nullptr, 0, nullptr, 0), 0);
}

TEST_F(ToolkitFixture, DrawingSlotsReachTheScreen) {
  const int32_t g = screenContext();
  // Drawing happens between joeVideo_lock and joeVideo_unlock; the pixels are checked only after
  // the unlock.
  joeVideo_lock();
  const int32_t all[4] = {0, 0, 240, 274};
  joeGraphics_setColor(g, 0xFFFFFFFF);
  joeDraw_fillRect(g, all);
  joeGraphics_setColor(g, 0xFF0000FF);
  const int32_t fill[4] = {10, 10, 50, 20};
  joeDraw_fillRect(g, fill);
  joeGraphics_setColor(g, 0xFFFF0000);
  const int32_t outline[4] = {5, 40, 30, 10};
  joeDraw_rect(g, outline);
  joeGraphics_setColor(g, 0xFF000000);
  joeDraw_line(g, 0, 60, 239, 60);
  const uint16_t text[] = {'T', 'o', 'o', 'l', 'k', 'i', 't'};
  joeDraw_chars(g, text, 7, 20, 80);
  joeVideo_unlock();
  // The fill (10, 10, 50, 20) covers columns 10 to 59, so column 60 stays white. The outline (5,
  // 40, 30, 10) reaches (35, 50), one pixel past its width, and leaves its inside at (6, 41)
  // white.
  EXPECT_PIXEL(10, 10, 0x0000F8);
  EXPECT_PIXEL(59, 29, 0x0000F8);
  EXPECT_PIXEL(60, 29, 0xF8F8F8);
  EXPECT_PIXEL(5, 40, 0xF80000);
  EXPECT_PIXEL(35, 50, 0xF80000);
  EXPECT_PIXEL(6, 41, 0xF8F8F8);
  EXPECT_PIXEL(120, 60, 0x000000);
  shot("service-drawing");
}

TEST_F(ToolkitFixture, PaintShowsOnceAndPaintsOnTheScreenContext) {
  // The first paint sends Show and then Paint, and the second sends Paint only. The Paint message
  // carries the screen context as its first argument.
  const int32_t h = make();
  const int32_t before = pixel(5, 5);
  paint(h);
  paint(h);
  const auto messages = takeMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].code, kJoeMsgShow);
  EXPECT_EQ(messages[1].code, kJoeMsgPaint);
  EXPECT_EQ(messages[2].code, kJoeMsgPaint);
  EXPECT_EQ(messages[1].args[0], screenContext());
  // The probe's class draws nothing.
  EXPECT_PIXEL(5, 5, before);
  joeComponent_hide(h);
  destroy(h);
}

}  // namespace service_table_test
