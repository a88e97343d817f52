// The title (see title.h).
#include "toolkit/title.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/joe_defs.h"
#include "toolkit/leaf.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/text_layout.h"

namespace {

// The handler slots are followed by the underline's look, which joeTitle_setLook updates and paint
// resolves.
struct TitleClass {
  uint32_t slots[kJoeTitleSlots];
  uint32_t underline[2];  // colour kind, fixed colour
};
// Ties the slot count to kJoeMsgTextChanged, so the two must change together or the build fails.
static_assert(kJoeTitleSlots == kJoeMsgTextChanged + 1);

constexpr uint32_t kDefaultUnderline = 0xFF000000;

VS_VMBSS(VmPtr<TitleClass>) gClass;

int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(gClass.get()->slots, kJoeTitleSlots, m); }

// Text size plus the insets, minimum and preferred alike.
void sizes(int32_t h, int32_t minimum[2], int32_t preferred[2]) {
  int32_t text[2];
  joeText_size(joeComponent_getFont(h), joeTitle_getText(h), text);
  int32_t insets[4];
  joeComponent_getMargins(h, insets);
  minimum[0] = preferred[0] = text[0] + insets[1] + insets[2];
  minimum[1] = preferred[1] = text[1] + insets[0] + insets[3];
}

// Called by the leaf code with the new title; it sets the box flag.
void start(int32_t h) { joeComponent_setBoxFlag(h, 1); }

// The record size is the plain leaf record, since the title stores nothing beyond it. Its insets
// are {1, 1, 1, 2}.
constexpr JoeLeafClass kLeaf = {
    &dispatch, &joeTitle_moduleInit, kJoeKindTitle, kJoeLeafBytes, {1, 1, 1, 2}, &sizes, &start};

// Underline along the bottom row, the rest filled with the background,
// the text on one line inside the content rectangle.
void paint(int32_t h, int32_t g) {
  // The record is copied and the handle unlocked before any drawing, so no graphics call runs with
  // the handle locked.
  const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  const JoeComponentRecord record = *r;
  joeHandle_unlock(h);
  const int32_t x = record.x, y = record.y, w = record.width, hh = record.height;
  if (record.visible == 0 || w < 1 || hh < 1) return;
  const TitleClass& cls = *gClass.get();
  joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
  const uint32_t underline = joeLook_resolve(h, cls.underline[0], cls.underline[1], cls.underline[1]);
  if (joeLook_drawn(underline)) {
    joeGraphics_setColor(g, underline);
    // The underline is the bottom row, drawn across the full width.
    joeDraw_line(g, x, y + hh - 1, x + w - 1, y + hh - 1);
  }
  // The background fills only the rows above the underline, so it never covers the underline. A
  // title 1 high gets no background.
  if (hh > 1 && joeLook_drawn(record.background)) {
    const int32_t above[4] = {x, y, w, hh - 1};
    joeGraphics_setColor(g, record.background);
    joeDraw_fillRect(g, above);
  }
  const int32_t text = joeTitle_getText(h);
  // A -1 text or an undrawn foreground leaves only the underline and background.
  if (text == kJoeNoHandle || !joeLook_drawn(record.foreground)) return;
  JoeRect content;
  joeComponent_getContentRect(&record, &content.x);
  int32_t size[2], at[2];
  joeText_size(static_cast<int32_t>(record.font), text, size);
  joeComponent_align(&record, size[0], size[1], &content.x, at);
  // The caller's clip is restored after drawing, so text clipped to the content does not change
  // the clip for later painting.
  JoeRect saved;
  joeGraphics_getClip(g, &saved.x);
  joeGfx_clipTo(g, &content);
  joeGraphics_setFont(g, static_cast<int32_t>(record.font));
  joeGraphics_setColor(g, record.foreground);
  joeGfx_drawString(g, text, at[0], at[1]);
  joeGraphics_setClip(g, &saved.x);
}

int32_t handler(const JoeMessage* m) {
  switch (m->code) {
    case kJoeMsgFont:
    case kJoeMsgTextChanged:
      // A new font or text changes the preferred size, so the title is resized before it is
      // repainted.
      joeLeaf_resize(&kLeaf, m->component);
      joeComponent_requestRepaint(m->component);
      return 0;
    case kJoeMsgPaint:
      paint(m->component, m->args[0]);
      return 0;
    // Creation and destruction need no action from the title.
    case kJoeMsgWidgetCreated:
    case kJoeMsgWidgetDestroying:
      return 0;
    default:
      return joeComponent_baseHandler(m);
  }
}

}  // namespace

int32_t joeTitle_moduleInit(int32_t, const char* const*) {
  // Returns -1 without memory. Otherwise every slot starts with this file's handler and the
  // underline with the default fixed colour.
  auto* cls = static_cast<TitleClass*>(joeMem_alloc(sizeof(TitleClass)));
  if (cls == nullptr) return -1;
  joeClass_fillSlots(cls->slots, kJoeTitleSlots, &handler);
  cls->underline[0] = kJoeLookLiteral;
  cls->underline[1] = kDefaultUnderline;
  gClass = cls;
  return 0;
}

int32_t joeTitle_moduleFin() {
  // The pointer is cleared after freeing, so a second call frees nothing.
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeTitle_create(uint32_t owner) { return joeLeaf_create(&kLeaf, owner); }
void joeTitle_destroy(int32_t h) { joeLeaf_destroy(&kLeaf, h); }
int32_t joeTitle_setText(int32_t h, const uint16_t* chars, int32_t length) {
  return joeLeaf_setText(&kLeaf, h, chars, length);
}
int32_t joeTitle_getText(int32_t h) { return joeLeaf_getText(&kLeaf, h); }

void joeTitle_setHandler(int32_t slot, JoeClassHandler handler) {
  joeClass_setSlot(gClass.get()->slots, kJoeTitleSlots, slot, handler);
}

void joeTitle_setLook(int32_t kind, int32_t colourKind, uint32_t colour) {
  joeLeaf_setLook(gClass.get()->underline, kind, colourKind, colour);
}
