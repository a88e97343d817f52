// Containers: children, focus, keys, showing, clipped painting and
// destruction in either order.
#include "toolkit/container.h"

#include "toolkit/drawing.h"
#include "toolkit/object.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/vector.h"

namespace container_test {

using toolkit_test::Message;

// The container's own messages (27 and up) as its inner handler saw them;
// 14 paints the children.
std::vector<Message> gOwn;
int32_t recordingInner(const JoeMessage* m) {
  if (m->code >= kJoeMsgClassFirst) gOwn.push_back({m->component, m->code, {m->args[0], m->args[1], 0, 0}});
  if (m->code == kJoeMsgPaint) joeContainer_paintChildren(m->component, m->args[0]);
  return joeContainer_innerDefault(m);
}
int32_t noActiveKey(const JoeKeyRecord*) { return 0; }
int32_t noPointer(const JoePointerRecord*) { return 0; }

// Children that fill well past their bounds in their background colour,
// so only the clip shapes what they leave.
uint32_t gPainterSlots[toolkit_test::kProbeSlots];
int32_t painterPaint(const JoeMessage* m) {
  const int32_t h = m->component;
  const int32_t g = m->args[0];
  const int32_t spill[4] = {joeComponent_getX(h) - 10, joeComponent_getY(h) - 10,
                            joeComponent_getWidth(h) + 20, joeComponent_getHeight(h) + 20};
  joeGraphics_setColor(g, joeComponent_getBackground(h));
  joeDraw_fillRect(g, spill);
  return 0;
}
int32_t painterDispatch(const JoeMessage* m) {
  return joeClass_dispatch(gPainterSlots, toolkit_test::kProbeSlots, m);
}
// A key filter that takes the down key.
int32_t takesDown(const JoeKeyRecord* key) { return key->code == kJoeKeyDown ? kJoeFilterConsumed : 0; }

class ContainerTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    gOwn.clear();
    joeClass_fillSlots(gPainterSlots, toolkit_test::kProbeSlots, &joeComponent_baseHandler);
    gPainterSlots[kJoeMsgPaint] = joeWord_fromFunction(&painterPaint);
  }
  static int32_t makeContainer() {
    const int32_t h = joeHandle_alloc(kJoeContainerBytes);
    auto* record = static_cast<JoeContainerRecord*>(joeHandle_lock(h));
    EXPECT_EQ(joeContainer_init(h, record, &recordingInner, &noActiveKey, &noPointer, 0x77, 0), 1);
    joeHandle_unlock(h);
    return h;
  }
  static void destroyContainer(int32_t h) {
    auto* record = static_cast<JoeContainerRecord*>(joeHandle_lock(h));
    joeContainer_removeAll(h, record);
    joeContainer_free(record);
    joeHandle_unlock(h);
    joeHandle_free(h);
  }
  static int32_t makePainter(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb) {
    const int32_t c = joeHandle_alloc(kJoeComponentBaseBytes);
    auto* record = static_cast<JoeComponentRecord*>(joeHandle_lock(c));
    joeComponent_initDefault(c, record, &painterDispatch, &noActiveKey, &noPointer, 0, 0);
    joeHandle_unlock(c);
    joeComponent_setLocation(c, x, y);
    joeComponent_setSize(c, w, h);
    joeComponent_setBackground(c, argb);
    return c;
  }
  static std::vector<int32_t> childrenOf(int32_t h) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < joeContainer_count(h); ++i) out.push_back(joeContainer_childAt(h, i));
    return out;
  }
};

TEST_F(ContainerTest, ChildrenAndFocus) {
  const int32_t box = makeContainer();
  EXPECT_EQ(joeContainer_is(box), 1);
  const int32_t a = make(kJoeKindLabel), b = make(kJoeKindButton), c = make(kJoeKindButton), d = make();
  EXPECT_EQ(joeContainer_is(a), 0);
  EXPECT_EQ(joeContainer_getFocus(box), -1);
  ASSERT_EQ(joeContainer_insert(box, 0, a), 0);
  ASSERT_EQ(joeContainer_insert(box, 1, c), 0);  // at count: appends
  ASSERT_EQ(joeContainer_insert(box, 1, b), 0);
  EXPECT_EQ(childrenOf(box), (std::vector<int32_t>{a, b, c}));
  EXPECT_EQ(joeComponent_getParent(b), box);
  EXPECT_EQ(joeContainer_indexOfKind(box, kJoeKindButton), 1);
  EXPECT_EQ(joeContainer_indexOfKind(box, kJoeKindTicker), -1);

  joeContainer_setFocus(box, 1);
  EXPECT_EQ(joeComponent_getState(b), kJoeStateFocused);
  // Inserting before the focused child keeps that child focused.
  ASSERT_EQ(joeContainer_insert(box, 0, d), 0);
  EXPECT_EQ(joeContainer_getFocus(box), 2);
  EXPECT_EQ(joeContainer_childAt(box, 2), b);
  EXPECT_EQ(joeContainer_insert(box, 0, kJoeNoHandle), -1);

  // Removing the focused child: 28, 30, 29 in order, and no focus.
  gOwn.clear();
  joeContainer_remove(box, 2);
  EXPECT_EQ(gOwn, (std::vector<Message>{{box, kJoeMsgContainerRemoving, {2, 0, 0, 0}},
                                        {box, kJoeMsgContainerFocus, {-1, 2, 0, 0}},
                                        {box, kJoeMsgContainerRemoved, {2, 0, 0, 0}}}));
  EXPECT_EQ(joeContainer_getFocus(box), -1);
  EXPECT_EQ(joeComponent_getState(b), kJoeStateNormal);
  EXPECT_EQ(joeComponent_getParent(b), kJoeNoParent);
  // The focus follows a removal before it.
  joeContainer_setFocus(box, 2);
  joeContainer_remove(box, 0);
  EXPECT_EQ(joeContainer_getFocus(box), 1);
  EXPECT_EQ(joeContainer_childAt(box, 1), c);

  EXPECT_TOOLKIT_ERROR(joeContainer_insert(box, 0, a), 5);  // a second parent
  EXPECT_TOOLKIT_ERROR(joeContainer_insert(box, 3, b), 3);
  EXPECT_TOOLKIT_ERROR(joeContainer_insert(box, -1, b), 3);
  EXPECT_TOOLKIT_ERROR(joeContainer_remove(box, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeContainer_setFocus(box, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeContainer_childAt(box, -1), 3);

  destroyContainer(box);
  for (const int32_t h : {a, b, c, d}) {
    EXPECT_EQ(joeComponent_getParent(h), kJoeNoParent);
    destroy(h);
  }
}

TEST_F(ContainerTest, UpAndDownMoveTheFocus) {
  const int32_t box = makeContainer();
  const int32_t first = make(), off = make(), third = make(), taker = make(0, &takesDown);
  for (const int32_t h : {first, off, third, taker}) joeContainer_insert(box, joeContainer_count(box), h);
  joeComponent_setState(off, kJoeStateDisabled);

  struct Step {
    int32_t type, code;
    int32_t focus;  // after the key
  };
  const Step steps[] = {
      {kJoeKeyClicked, kJoeKeyUp, -1},   // nothing earlier than no focus
      {kJoeKeyClicked, kJoeKeyDown, 0},  // from the first child
      {kJoeKeyPressed, kJoeKeyDown, 0},  // presses and releases do not move it
      {kJoeKeyReleased, kJoeKeyDown, 0}, {kJoeKeyClicked, kJoeKeyDown, 2},  // over the child in state 0
      {kJoeKeyRepeated, kJoeKeyUp, 0},   {kJoeKeyClicked, kJoeKeyUp, 0},  // no earlier child: the focus stays
      {kJoeKeyClicked, kJoeKeyRight, 0}, {kJoeKeyClicked, kJoeKeyDown, 2},
      {kJoeKeyClicked, kJoeKeyDown, 3},  {kJoeKeyClicked, kJoeKeyDown, 3},  // the focused child takes it
      {kJoeKeyClicked, kJoeKeyUp, 2},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const JoeKeyRecord record = {box, steps[i].type, steps[i].code, 0};
    EXPECT_EQ(joeContainer_key(&record), 0);
    EXPECT_EQ(joeContainer_getFocus(box), steps[i].focus) << "step " << i;
  }
  EXPECT_EQ(joeComponent_getState(third), kJoeStateFocused);
  EXPECT_EQ(joeComponent_getState(first), kJoeStateNormal);
  destroyContainer(box);
  for (const int32_t h : {first, off, third, taker}) destroy(h);
}

// Children partly outside the content rectangle are clipped to it; one
// below the screen is hidden at the next paint; the clip comes back.
TEST_F(ContainerTest, PaintShowsHidesAndClips) {
  const int32_t box = makeContainer();
  joeComponent_setLocation(box, 20, 20);
  joeComponent_setSize(box, 200, 150);
  joeComponent_setMargins(box, 6, 6, 6, 6);  // content (26, 26, 188, 138)
  const int32_t inside = makePainter(40, 40, 60, 30, 0xFF800000);
  const int32_t right = makePainter(180, 60, 60, 40, 0xFF008000);
  const int32_t corner = makePainter(10, 120, 50, 60, 0xFF000080);
  const int32_t below = makePainter(40, 300, 20, 20, 0xFF808080);
  for (const int32_t h : {inside, right, corner, below}) joeContainer_insert(box, joeContainer_count(box), h);

  const int32_t g = screenContext();
  const int32_t screen[4] = {0, 0, 240, 274};
  const int32_t narrowed[4] = {0, 0, 200, 250};
  joeVideo_lock();
  joeGraphics_setColor(g, 0xFFF8F8F8);
  joeDraw_fillRect(g, screen);
  joeGraphics_setColor(g, 0xFFC0C0C0);
  const int32_t frame[4] = {20, 20, 200, 150};
  joeDraw_fillRect(g, frame);
  joeGraphics_setClip(g, narrowed);
  joeVideo_unlock();
  joeComponent_show(below, g);
  paint(box);

  int32_t clip[4];
  joeGraphics_getClip(g, clip);
  EXPECT_EQ(std::vector<int32_t>(clip, clip + 4), std::vector<int32_t>(narrowed, narrowed + 4));
  EXPECT_EQ(joeComponent_isShown(inside), 1);
  EXPECT_EQ(joeComponent_isShown(right), 1);
  EXPECT_EQ(joeComponent_isShown(below), 0);

  EXPECT_PIXEL(40, 40, 0x800000);
  EXPECT_PIXEL(39, 40, 0xC0C0C0);  // the spill is clipped to the child
  EXPECT_PIXEL(199, 60, 0x008000);
  EXPECT_PIXEL(200, 60, 0xC0C0C0);  // the caller's clip
  EXPECT_PIXEL(26, 120, 0x000080);
  EXPECT_PIXEL(25, 120, 0xC0C0C0);  // the content's left margin
  EXPECT_PIXEL(26, 163, 0x000080);
  EXPECT_PIXEL(26, 164, 0xC0C0C0);  // the bottom margin
  shot("container-clip");

  joeComponent_hide(box);
  EXPECT_EQ(joeComponent_isShown(inside), 0);
  destroyContainer(box);
  for (const int32_t h : {inside, right, corner, below}) destroy(h);
}

// Either may go first: a child leaves its container, a container lets its
// children go, so neither touches a freed handle.
TEST_F(ContainerTest, DestroyInEitherOrder) {
  const int32_t outer = makeContainer();
  const int32_t box = makeContainer();
  const int32_t a = make(), b = make();
  joeContainer_insert(outer, 0, box);
  joeContainer_insert(box, 0, a);
  joeContainer_insert(box, 1, b);
  joeContainer_setFocus(box, 1);

  destroy(b);  // the child first
  EXPECT_EQ(childrenOf(box), std::vector<int32_t>{a});
  EXPECT_EQ(joeContainer_getFocus(box), -1);

  destroyContainer(box);  // the container first: it also leaves its own
  EXPECT_EQ(joeComponent_getParent(a), kJoeNoParent);
  EXPECT_EQ(joeContainer_count(outer), 0);
  destroy(a);
  destroyContainer(outer);
}

// A Form's body: a container of its own kind whose paint paints the
// children, each clipped; destroying it lets the children go.
TEST_F(ContainerTest, ABodyPaintsItsChildren) {
  const int32_t body = joeContainer_create(kJoeOwnerFormBody);
  ASSERT_NE(body, kJoeNoHandle);
  EXPECT_EQ(joeContainer_is(body), 1);
  EXPECT_EQ(joeComponent_getKind(body), kJoeKindBody);
  EXPECT_EQ(joeComponent_getOwner(body), static_cast<uint32_t>(kJoeOwnerFormBody));
  joeComponent_setLocation(body, 0, 20);
  joeComponent_setSize(body, 240, 100);
  const int32_t red = makePainter(10, 30, 20, 20, 0xFFFF0000);
  const int32_t cut = makePainter(50, 110, 20, 20, 0xFF0000FF);  // half below the body
  ASSERT_EQ(joeContainer_insert(body, 0, red), 0);
  ASSERT_EQ(joeContainer_insert(body, 1, cut), 0);
  paint(body);
  EXPECT_PIXEL(15, 35, 0xF80000);
  EXPECT_PIXEL(55, 115, 0x0000F8);
  EXPECT_NE(pixel(55, 125), 0x0000F8u);  // clipped to the body
  EXPECT_NE(pixel(5, 35), 0xF80000u);    // clipped to the child
  joeContainer_setFocus(body, 1);
  EXPECT_EQ(joeComponent_getState(cut), kJoeStateFocused);

  joeContainer_destroy(body);
  EXPECT_EQ(joeComponent_getParent(red), kJoeNoParent);
  EXPECT_EQ(joeComponent_getParent(cut), kJoeNoParent);
  destroy(red);
  destroy(cut);
  EXPECT_TOOLKIT_ERROR(joeContainer_destroy(make()), 4);
}

}  // namespace container_test
