// The label (see label.h).
#include "toolkit/label.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/leaf.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/text_layout.h"

namespace {

// One handler slot per message code, from 0 to kJoeMsgTextChanged; moduleInit fills every slot
// with handler and joeLabel_setHandler can replace one.
struct LabelClass {
  uint32_t slots[kJoeLabelSlots];
};
static_assert(kJoeLabelSlots == kJoeMsgTextChanged + 1);

// The minimum width is one 'W' of the label's font plus the side insets.
constexpr uint16_t kWidest = u'W';

// Set by joeLabel_moduleInit and cleared by joeLabel_moduleFin; dispatch and joeLabel_setHandler
// read it, so they need the module started.
VS_VMBSS(VmPtr<LabelClass>) gClass;

int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(gClass.get()->slots, kJoeLabelSlots, m); }

// Insets 1 and 2 add across and 0 and 3 down: with insets {2, 3, 3, 2} and a 'W' 8 pixels wide,
// the minimum width is 8 + 6 = 14.
void sizes(int32_t h, int32_t minimum[2], int32_t preferred[2]) {
  const int32_t font = joeComponent_getFont(h);
  const int32_t text = joeLabel_getText(h);
  int32_t insets[4];
  joeComponent_getMargins(h, insets);
  const int32_t across = insets[1] + insets[2], down = insets[0] + insets[3];
  minimum[0] = joeFont_getCharsWidth(font, &kWidest, 1) + across;
  minimum[1] = joeFont_getHeight(font) + down;
  int32_t size[2];
  // With the box flag set the text is measured as one line; otherwise it is measured as a block,
  // with -1 passed in place of a width.
  if (joeComponent_getBoxFlag(h) != 0) {
    joeText_size(font, text, size);
  } else {
    joeText_blockSize(font, text, -1, size);
  }
  preferred[0] = size[0] + across;
  preferred[1] = size[1] + down;
}

constexpr JoeLeafClass kLeaf = {
    &dispatch, &joeLabel_moduleInit, kJoeKindLabel, kJoeLeafBytes, {0, 0, 0, 0}, &sizes, nullptr};

// Below the preferred width a multi-line label wraps to the width less its
// insets.
int32_t heightFor(int32_t h, int32_t width) {
  const int32_t text = joeLabel_getText(h);
  const int32_t preferred = joeComponent_getPreferredHeight(h);
  // Preferred height is kept when there is no text, the box flag is set, or the width reaches the
  // preferred width.
  if (text == kJoeNoHandle || joeComponent_getBoxFlag(h) != 0 || width >= joeComponent_getPreferredWidth(h))
    return preferred;
  int32_t insets[4];
  joeComponent_getMargins(h, insets);
  // Preferred width 100, width 60 and side insets 4 and 4 give a wrap width of 52; insets wider
  // than the width clamp it to 0.
  const int32_t inner = width - insets[1] - insets[2];
  int32_t size[2];
  joeText_blockSize(joeComponent_getFont(h), text, inner > 0 ? inner : 0, size);
  return size[1] + insets[0] + insets[3];
}

// Where a line `width` wide starts in the area under the alignment.
int32_t lineX(int32_t x, int32_t areaWidth, int32_t width, int32_t alignment) {
  if (alignment == kJoeAlignLeft) return x;
  if (alignment == kJoeAlignRight) return x + areaWidth - width;
  return x + (areaWidth - width) / 2;
}

void paint(int32_t h, int32_t g) {
  const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  // The record is copied and the handle unlocked at once, so no lock is held while drawing.
  const JoeComponentRecord record = *r;
  joeHandle_unlock(h);
  // Hidden or empty labels draw nothing, not even the background.
  if (record.visible == 0 || record.width < 1 || record.height < 1) return;
  if (joeLook_drawn(record.background)) {
    const int32_t all[4] = {record.x, record.y, record.width, record.height};
    joeGraphics_setColor(g, record.background);
    joeDraw_fillRect(g, all);
  }
  const int32_t text = joeLabel_getText(h);
  if (text == kJoeNoHandle || !joeLook_drawn(record.foreground)) return;
  const int32_t font = static_cast<int32_t>(record.font);
  JoeRect content;
  joeComponent_getContentRect(&record, &content.x);
  // In pointer input mode every line goes to the right.
  const int32_t alignment =
      joeComponent_getInputMode() == 1 ? kJoeAlignRight : static_cast<int32_t>(record.hAlign);
  int32_t size[2], at[2];
  if (record.boxFlag != 0) {
    joeText_size(font, text, size);
  } else {
    joeText_blockSize(font, text, content.width, size);
  }
  // at[1] is the y where the aligned text block starts inside the content rectangle.
  joeComponent_align(&record, size[0], size[1], &content.x, at);
  JoeRect saved;
  // The caller's clip is saved here and restored at the end, so text is cut to the content
  // rectangle without leaving that clip on g.
  joeGraphics_getClip(g, &saved.x);
  joeGfx_clipTo(g, &content);
  joeGraphics_setFont(g, font);
  joeGraphics_setColor(g, record.foreground);
  if (record.boxFlag != 0) {
    // A single line is placed by lineX; a block gets the content's x and aligns each line itself.
    joeGfx_drawString(g, text, lineX(content.x, content.width, size[0], alignment), at[1]);
  } else {
    joeGfx_drawTextBlockAligned(g, text, content.x, at[1], content.width, alignment);
  }
  joeGraphics_setClip(g, &saved.x);
}

int32_t handler(const JoeMessage* m) {
  switch (m->code) {
    case kJoeMsgFont:
    // A new font or text changes the sizes, so the leaf is resized before the repaint is asked
    // for.
    case kJoeMsgTextChanged:
      joeLeaf_resize(&kLeaf, m->component);
      joeComponent_requestRepaint(m->component);
      return 0;
    case kJoeMsgPaint:
      paint(m->component, m->args[0]);
      return 0;
    case kJoeMsgPreferredHeightFor:
      return heightFor(m->component, m->args[0]);
    case kJoeMsgWidgetCreated:
    // Creation and destruction need no label work and are answered 0 without the base handler.
    case kJoeMsgWidgetDestroying:
      return 0;
    default:
      return joeComponent_baseHandler(m);
  }
}

}  // namespace

int32_t joeLabel_moduleInit(int32_t, const char* const*) {
  auto* cls = static_cast<LabelClass*>(joeMem_alloc(sizeof(LabelClass)));
  // On allocation failure gClass is left as it was and -1 is returned.
  if (cls == nullptr) return -1;
  joeClass_fillSlots(cls->slots, kJoeLabelSlots, &handler);
  gClass = cls;
  return 0;
}

int32_t joeLabel_moduleFin() {
  // Clearing gClass makes a second call free nothing.
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeLabel_create(uint32_t owner) { return joeLeaf_create(&kLeaf, owner); }
void joeLabel_destroy(int32_t h) { joeLeaf_destroy(&kLeaf, h); }
int32_t joeLabel_setText(int32_t h, const uint16_t* chars, int32_t length) {
  return joeLeaf_setText(&kLeaf, h, chars, length);
}
int32_t joeLabel_getText(int32_t h) { return joeLeaf_getText(&kLeaf, h); }

void joeLabel_setHandler(int32_t slot, JoeClassHandler handler) {
  joeClass_setSlot(gClass.get()->slots, kJoeLabelSlots, slot, handler);
}
