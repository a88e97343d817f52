// The permission dialog (see confirm.h).
#include "toolkit/confirm.h"

#include <algorithm>
#include <iterator>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/item_list.h"
#include "toolkit/leaf.h"
#include "toolkit/list_box.h"
#include "toolkit/object.h"
#include "toolkit/radio_button.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/text_layout.h"
#include "toolkit/title.h"

namespace {

// Class-wide state shared by every permission dialog: message handlers indexed by message code,
// the active-key and pointer handlers kept as words, and the client insets. moduleInit fills it,
// and the entry points below read it on each call, so changing it affects dialogs that already
// exist.
struct ConfirmClass {
  uint32_t slots[kJoeDialogSlots];
  uint32_t activeKey;
  uint32_t pointer;
  // Used by layOut, paint and the size handler in this order: [0] top, [1] left, [2] right, [3]
  // bottom. Only joeConfirm_setClientInsets changes them, for all dialogs at once.
  int32_t insets[4];  // top, left, right, bottom
};

// Null until joeConfirm_moduleInit runs and again after joeConfirm_moduleFin; confirmClass
// dereferences it without a check, so every dialog call needs the module to be initialised.
VS_VMBSS(VmPtr<ConfirmClass>) gClass;

ConfirmClass& confirmClass() { return *gClass.get(); }
// The word made from moduleInit's address serves as the dialog's subclass tag. create writes it
// into subclassTag, field and setField pass it with every access, and release sets subclassTag to
// 0.
uint32_t confirmTag() { return joeWord_fromFunction(&joeConfirm_moduleInit); }

// Byte offset of a member of JoeConfirmRecord, passed as `at` to field and setField.
#define FIELD(name) static_cast<int32_t>(offsetof(JoeConfirmRecord, name))

// Reads or writes one int of the dialog record at a FIELD offset, passing the component base size
// and the dialog tag.
int32_t field(int32_t h, int32_t at) { return joeObject_getInt(h, kJoeComponentBaseBytes, confirmTag(), at); }
void setField(int32_t h, int32_t at, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, confirmTag(), at, value);
}
// Texts are numbered 1 to 6 and stored as int handles, so text n is at choiceTexts + 4 * (n - 1);
// for example, n = 3 reads choiceTexts + 8.
int32_t choiceText(int32_t h, int32_t n) {
  return field(h, FIELD(choiceTexts) + (n - 1) * static_cast<int32_t>(sizeof(int32_t)));
}

// The built-in texts: the title and choice texts 1 to 6.
constexpr char16_t kDefaultTitle[] = u"Use network?";
// Index i holds choice text i + 1; makeParts copies each one into a string handle and into the
// matching row of the choice list.
constexpr const char16_t* kDefaultChoices[kJoeDialogChoices] = {u"Allow and don't ask again",
                                                                u"Allow for this session",
                                                                u"No for this session",
                                                                u"Allow and ask me next time",
                                                                u"Not now",
                                                                u"Never"};
// Where text n of the six stands in the full list (1, 2, 4, 5, 6), and the
// message its change sends.
constexpr int32_t kFullRow[kJoeDialogChoices] = {0, 1, 1, 2, 3, 4};
// Message sent after text n is set, indexed by n - 1. Texts 2, 3 and 4 share one message.
constexpr int32_t kTextMessage[kJoeDialogChoices] = {kJoeMsgDialogChoice1,    kJoeMsgDialogChoice2To4,
                                                     kJoeMsgDialogChoice2To4, kJoeMsgDialogChoice2To4,
                                                     kJoeMsgDialogChoice5,    kJoeMsgDialogChoice6};
// With every bit set, each mode test in joeConfirm_setInteractionModes passes, so the list is
// rebuilt with all five rows (texts 1, 2, 4, 5, 6), which is the layout kFullRow assumes.
constexpr int32_t kAllModes = -1;

// Counts the UTF-16 units before the terminating zero of a built-in text.
int32_t length16(const char16_t* text) {
  return static_cast<int32_t>(std::char_traits<char16_t>::length(text));
}
const uint16_t* units(const char16_t* text) { return reinterpret_cast<const uint16_t*>(text); }

// Below 1 means the screen has no softkeys, so relabel and the arrow part of paint do nothing.
int32_t softkeys() { return joeScreen_getInfoWord(); }
// A Choice dialog shows choiceList and an Exclusive dialog shows exclusiveList. Any other type
// shows no list, so layout, painting and key handling only cover the title and message.
int32_t activeList(int32_t h) {
  const int32_t type = field(h, FIELD(type));
  if (type == kJoeDialogChoice) return field(h, FIELD(choiceList));
  if (type == kJoeDialogExclusive) return field(h, FIELD(exclusiveList));
  return kJoeNoHandle;
}
JoeRect boundsOf(int32_t h) {
  return {joeComponent_getX(h), joeComponent_getY(h), joeComponent_getWidth(h), joeComponent_getHeight(h)};
}
// Clears layoutValid so that the next ensureLayout (from paint or scrollBy) runs layOut again.
void invalidate(int32_t h) { setField(h, FIELD(layoutValid), 0); }

// Sets a text field from characters: 0, or -1 with the old text kept.
int32_t replaceText(int32_t h, int32_t at, const uint16_t* chars, int32_t length, bool nullClears) {
  // A field set to kJoeNoHandle means no text. Only a null `chars` with nullClears (used for the
  // message) leaves it that way.
  int32_t text = kJoeNoHandle;
  // When nullClears is false, null chars still make a string, with length 0, so OK, Cancel and
  // choice texts always hold a string after a successful call.
  if (chars != nullptr || !nullClears) {
    text = joeString_fromChars(chars, chars == nullptr ? 0 : length);
    // The function returns before touching the field, so a failed allocation keeps the old text.
    if (text == kJoeNoHandle) return -1;
  }
  // The new handle is stored before the old string is destroyed, so the field never holds a freed
  // handle.
  const int32_t old = field(h, at);
  setField(h, at, text);
  if (old != kJoeNoHandle) joeString_destroy(old);
  return 0;
}
// Copies a stored string into a list row while its characters are locked. A failed row update
// raises kJoeErrorItem instead of returning a code.
void setRowText(int32_t list, int32_t row, int32_t text) {
  const uint16_t* chars = joeString_lockChars(text);
  const int32_t result = joeItemList_setItemText(list, row, chars, joeString_length(text));
  joeString_unlockChars(text);
  if (result != 0) joeError_raise(kJoeErrorItem);
}

// Rebuilds the softkey labels: OK at okPosition, and Cancel at cancelPosition except on Choice
// dialogs, which ignore the cancel key (see dialogKey). A position whose text is kJoeNoHandle is
// left blank after the reset.
void relabel(int32_t h) {
  if (softkeys() < 1) return;
  joeSoftkey_resetLabels();
  const auto label = [](int32_t text, int32_t position) {
    if (text == kJoeNoHandle) return;
    const uint16_t* chars = joeString_lockChars(text);
    joeSoftkey_setLabel(chars, joeString_length(text), position);
    joeString_unlockChars(text);
  };
  label(field(h, FIELD(okText)), field(h, FIELD(okPosition)));
  if (field(h, FIELD(type)) != kJoeDialogChoice)
    label(field(h, FIELD(cancelText)), field(h, FIELD(cancelPosition)));
}

// The area below the title, and that area inside the side insets.
JoeRect areaOf(int32_t h) {
  const JoeRect bounds = boundsOf(h);
  const int32_t titleHeight = joeComponent_getHeight(field(h, FIELD(title)));
  // The height is clamped at 0. A dialog 40 high under a title 50 high gets an empty area, not a
  // negative one.
  return {bounds.x, bounds.y + titleHeight, bounds.width, std::max(0, bounds.height - titleHeight)};
}
// Height of the message wrapped to `width` in the dialog's font; blockSize writes width then
// height, and 0 is returned when there is no message.
int32_t messageHeight(int32_t h, int32_t width) {
  const int32_t message = field(h, FIELD(message));
  if (message == kJoeNoHandle) return 0;
  int32_t size[2];
  joeText_blockSize(joeComponent_getFont(h), message, width, size);
  return size[1];
}

// Puts the title at the dialog's top-left and records the content height (message + list + top and
// bottom insets). It then places the list below the message, shifted up by scroll. For example,
// area.y 30, top inset 4, message 50 and scroll 20 give list y = 30 + 4 + 50 - 20 = 64.
void layOut(int32_t h) {
  const int32_t* insets = confirmClass().insets;
  const JoeRect bounds = boundsOf(h);
  joeComponent_setLocation(field(h, FIELD(title)), bounds.x, bounds.y);
  const JoeRect area = areaOf(h);
  const int32_t contentX = area.x + insets[1];
  const int32_t contentWidth = area.width - insets[1] - insets[2];
  const int32_t message = messageHeight(h, contentWidth);
  const int32_t list = activeList(h);
  const int32_t listHeight = list == kJoeNoHandle ? 0 : joeComponent_getHeight(list);
  const int32_t content = message + listHeight + insets[0] + insets[3];
  setField(h, FIELD(contentHeight), content);
  // Scroll is reset only when all content fits; otherwise the current offset is kept.
  if (content <= area.height) setField(h, FIELD(scroll), 0);
  if (list == kJoeNoHandle) return;
  const int32_t scroll = field(h, FIELD(scroll));
  const int32_t listWidth = joeComponent_getWidth(list);
  const int32_t x =
      joeComponent_getInputMode() == kJoeInputModePointer ? contentX + contentWidth - listWidth : contentX;
  joeComponent_setLocation(list, x, area.y + insets[0] + message - scroll);
  const JoeRect placed = boundsOf(list);
  // A list with any part in the area is raised to at least Focused (an Active list stays Active),
  // so dialogKey forwards keys to it. A list scrolled fully out of the area drops to Normal and
  // gets no keys.
  if (joeRect_intersects(&placed, &area)) {
    if (joeComponent_getState(list) < kJoeStateFocused) joeComponent_setState(list, kJoeStateFocused);
  } else {
    joeComponent_setState(list, kJoeStateNormal);
  }
}

// Runs layOut only when something has called invalidate since the last layout, so repeated paints
// do not recompute text block sizes.
void ensureLayout(int32_t h) {
  if (field(h, FIELD(layoutValid)) != 0) return;
  layOut(h);
  setField(h, FIELD(layoutValid), 1);
}

// The list's top (up) or bottom (down) brought inside the area.
void bringListIntoView(int32_t h, bool down) {
  const int32_t list = activeList(h);
  if (list == kJoeNoHandle) return;
  const JoeRect area = areaOf(h);
  const int32_t scroll = field(h, FIELD(scroll));
  // The list's top in content coordinates, independent of the current scroll.
  const int32_t top = joeComponent_getY(list) - area.y + scroll;  // in the content
  int32_t next = scroll;
  if (down) {
    // Pixels by which the list's bottom lies below the area's bottom. Scrolling by exactly that
    // amount lines the two up.
    const int32_t overhang = joeComponent_getY(list) + joeComponent_getHeight(list) - (area.y + area.height);
    if (overhang > 0) next = scroll + overhang;
  } else {
    // Scrolling up never increases scroll. For example, scroll 30, list y 10, area y 20: top = 10
    // - 20 + 30 = 20, so scroll becomes 20 and the list's top meets the area's top.
    next = std::min(scroll, top);
  }
  if (next == scroll) return;
  setField(h, FIELD(scroll), next);
  // layOut runs right after invalidate, so layoutValid stays 0 and the next paint lays out again.
  invalidate(h);
  layOut(h);
  joeComponent_requestRepaint(h);
}

void scrollBy(int32_t h, int32_t d) {
  ensureLayout(h);
  const JoeRect area = areaOf(h);
  const int32_t scroll = field(h, FIELD(scroll));
  // The largest scroll is content height minus area height, and never below 0. For example,
  // content 200 and area 150 allow 0..50, so scroll 40 plus a step of 20 stops at 50.
  const int32_t most = std::max(0, field(h, FIELD(contentHeight)) - area.height);
  const int32_t next = std::clamp(scroll + d, 0, most);
  if (next == scroll) return;
  setField(h, FIELD(scroll), next);
  layOut(h);
  const int32_t list = activeList(h);
  if (list != kJoeNoHandle) {
    const JoeRect placed = boundsOf(list);
    if (joeRect_intersects(&placed, &area)) {
      // Once the list shows at all, it is pulled fully into view in the direction of travel (down
      // when scroll grew) and focused, so a following key goes to it.
      bringListIntoView(h, next > scroll);
      if (joeComponent_getState(list) < kJoeStateFocused) joeComponent_setState(list, kJoeStateFocused);
    } else {
      joeComponent_setState(list, kJoeStateNormal);
    }
  }
  invalidate(h);
  joeComponent_requestRepaint(h);
}

// Draws the title, the background below it, the message and the list, each under its own clip, and
// restores the caller's clip between steps. With softkeys it finally sets the scroll arrows for
// the content and the list.
void paint(int32_t h, int32_t g) {
  ensureLayout(h);
  JoeComponentRecord base;
  {
    // The base record is copied while locked and unlocked at once, so no lock is held while the
    // children paint.
    const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
    base = *r;
    joeHandle_unlock(h);
  }
  const int32_t* insets = confirmClass().insets;
  JoeRect saved;
  // Clip rectangles pass as four consecutive ints starting at a JoeRect's x.
  joeGraphics_getClip(g, &saved.x);
  const int32_t title = field(h, FIELD(title));
  // The title is moved to the dialog's corner on every paint, so it stays in place even when
  // layout is skipped.
  joeComponent_setLocation(title, base.x, base.y);
  const JoeRect titleBounds = boundsOf(title);
  joeGfx_clipTo(g, &titleBounds);
  joeComponent_paint(title, g);
  joeGraphics_setClip(g, &saved.x);
  JoeRect area = areaOf(h);
  if (joeLook_drawn(base.background)) {
    joeGraphics_setColor(g, base.background);
    joeDraw_fillRect(g, &area.x);
  }
  // The message and list are clipped to the area minus the component margins (top, left, right,
  // bottom). Widths and heights are clamped at 0.
  area = {area.x + base.margins[1], area.y + base.margins[0],
          std::max(0, area.width - base.margins[1] - base.margins[2]),
          std::max(0, area.height - base.margins[0] - base.margins[3])};
  joeGfx_clipTo(g, &area);
  const int32_t scroll = field(h, FIELD(scroll));
  const int32_t message = field(h, FIELD(message));
  if (joeLook_drawn(base.foreground) && message != kJoeNoHandle) {
    joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
    joeGraphics_setFont(g, static_cast<int32_t>(base.font));
    joeGraphics_setColor(g, base.foreground);
    // The message is drawn inside the client insets and moved up by scroll, the same offset layOut
    // uses for the list.
    joeGfx_drawTextBlock(g, message, area.x + insets[1], area.y + insets[0] - scroll,
                         area.width - insets[1] - insets[2]);
  }
  const int32_t list = activeList(h);
  if (list != kJoeNoHandle) {
    JoeRect clip;
    joeGraphics_getClip(g, &clip.x);
    const JoeRect listBounds = boundsOf(list);
    joeGfx_clipTo(g, &listBounds);
    joeComponent_paint(list, g);
    joeGraphics_setClip(g, &clip.x);
  }
  joeGraphics_setClip(g, &saved.x);
  if (softkeys() < 1) return;
  const int32_t content = field(h, FIELD(contentHeight));
  joeSoftkey_op3(base.width, content, 0);
  int32_t contentFlags = 0, listFlags = 0;
  if (scroll > 0) contentFlags |= kJoeArrowUp;
  if (list != kJoeNoHandle) {
    // The content-down arrow shows while the list's bottom plus the bottom inset lies below the
    // dialog's bottom edge.
    if (joeComponent_getY(list) + joeComponent_getHeight(list) + insets[3] > base.y + base.height)
      contentFlags |= kJoeArrowDown;
    // List arrows follow the cursor: up after row 0, down before the last row, and none when the
    // cursor is negative.
    const int32_t cursor = joeListBox_getSelected(list);
    if (cursor > 0) listFlags |= kJoeArrowUp;
    if (cursor >= 0 && cursor < joeItemList_size(list) - 1) listFlags |= kJoeArrowDown;
  }
  joeSoftkey_op2(contentFlags);
  joeSoftkey_op4(listFlags);
  joeSoftkey_paint();
}

// The OK answer of the shown list.
void answerOk(int32_t h) {
  if (field(h, FIELD(type)) != kJoeDialogChoice) {
    // A non-Choice dialog closes with the index of the first checked row of the exclusive list.
    joeEvent_postCode(h, kJoeEventClosed, joeItemList_firstChecked(field(h, FIELD(exclusiveList))), 0);
    return;
  }
  const uint32_t mask = static_cast<uint32_t>(field(h, FIELD(shownMask)));
  const int32_t initial = field(h, FIELD(initialMode));
  struct Row {
    uint32_t bit;
    int32_t allowed, mode;
  };
  // Rows in list order with the shownMask bit each needs. Text 5 answers not allowed with the
  // initial mode, and text 6 answers not allowed with Never.
  const Row rows[] = {{kJoeShownText1, 1, kJoeModeBlanket},
                      {kJoeShownText2, 1, kJoeModeSession},
                      {kJoeShownText4, 1, kJoeModeOneshot},
                      {kJoeShownText5, 0, initial},
                      {kJoeShownText6, 0, kJoeModeNever}};
  Row table[std::size(rows)];
  int32_t size = 0;
  // Keeps only the rows whose bit is in shownMask, so table index equals list row. For example, a
  // mask with texts 2, 4, 5 and 6 gives [session, oneshot, text 5, never], and checked row 1
  // answers allowed with oneshot.
  for (const Row& row : rows)
    if ((mask & row.bit) != 0) table[size++] = row;
  const int32_t checked = joeItemList_firstChecked(field(h, FIELD(choiceList)));
  // No checked row, or one past the table, answers not allowed with oneshot.
  const Row answer = checked >= 0 && checked < size ? table[checked] : Row{0, 0, kJoeModeOneshot};
  joeEvent_postCode(h, kJoeEventValueChanged, answer.allowed, answer.mode);
}

int32_t dialogKey(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  const int32_t type = field(h, FIELD(type));
  // Softkey positions map to key codes kJoeKeySelect + position; with the default okPosition 1, OK
  // is kJoeKeySelect + 1.
  if (key->type == kJoeKeyClicked && key->code == kJoeKeySelect + field(h, FIELD(okPosition))) {
    answerOk(h);
    return 0;
  }
  if (key->type == kJoeKeyClicked && key->code == kJoeKeySelect + field(h, FIELD(cancelPosition))) {
    // On a Choice dialog the cancel softkey is swallowed with no event; other types post
    // Cancelled.
    if (type != kJoeDialogChoice) joeEvent_postCode(h, kJoeEventCancelled);
    return 0;
  }
  const int32_t list = activeList(h);
  int32_t used = 0;
  // Keys go to the list only while it is Focused or Active, which layOut grants only when it is
  // visible.
  if (list != kJoeNoHandle && joeComponent_getState(list) >= kJoeStateFocused) {
    const JoeKeyRecord forList = {list, key->type, key->code, key->extra};
    used = joeComponent_key(&forList) & kJoeKeyConsumed;
  }
  if (key->type != kJoeKeyRepeated && key->type != kJoeKeyClicked) return 0;
  // When the list used the key, its moved cursor is kept visible: left and down show its bottom,
  // up and right its top. An unused up or down scrolls the dialog by kJoeDialogScrollStep.
  if (used != 0) {
    if (key->code == kJoeKeyLeft || key->code == kJoeKeyDown) bringListIntoView(h, true);
    if (key->code == kJoeKeyUp || key->code == kJoeKeyRight) bringListIntoView(h, false);
  } else if (key->code == kJoeKeyUp) {
    scrollBy(h, -kJoeDialogScrollStep);
  } else if (key->code == kJoeKeyDown) {
    scrollBy(h, kJoeDialogScrollStep);
  }
  // Always 0, also for keys the dialog did not use.
  return 0;
}

// The platform's dialog draws the dialog and answers its keys.
int32_t nativeCall(int32_t h, int32_t g, int32_t key) {
  joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
  joeGraphics_setFont(g, joeComponent_getFont(h));
  const JoeRect bounds = boundsOf(h);
  JoeRect saved;
  joeGraphics_getClip(g, &saved.x);
  joeGfx_clipTo(g, &bounds);
  // key -1 is the paint call from nativePaint. It resets the softkey labels when there are
  // softkeys and clears both arrow sets.
  if (key == -1) {
    if (softkeys() > 0) joeSoftkey_resetLabels();
    joeSoftkey_op2(0);
    joeSoftkey_op4(0);
    joeSoftkey_paint();
  }
  const uint32_t background = joeComponent_getBackground(h);
  if (joeLook_drawn(background)) {
    joeGraphics_setColor(g, background);
    joeDraw_fillRect(g, &bounds.x);
  }
  const int32_t title = joeTitle_getText(field(h, FIELD(title)));
  const int32_t message = field(h, FIELD(message));
  // Each length is passed only when both a title text and a message exist; otherwise both lengths
  // go as 0 while the pointers are still passed.
  const bool both = title != kJoeNoHandle && message != kJoeNoHandle;
  const uint16_t* titleChars = title != kJoeNoHandle ? joeString_lockChars(title) : nullptr;
  const uint16_t* messageChars = message != kJoeNoHandle ? joeString_lockChars(message) : nullptr;
  // Receives the permission index and the key code (or -1); its answer is returned to the caller
  // after both texts are unlocked and the clip is restored.
  const int32_t answer = joeService_nativeDialog(g, field(h, FIELD(permission)), key, titleChars,
                                                 both ? joeString_length(title) : 0, messageChars,
                                                 both ? joeString_length(message) : 0);
  if (titleChars != nullptr) joeString_unlockChars(title);
  if (messageChars != nullptr) joeString_unlockChars(message);
  joeGraphics_setClip(g, &saved.x);
  return answer;
}
int32_t nativePaint(const JoeMessage* m) {
  nativeCall(m->component, m->args[0], -1);
  return 0;
}
int32_t nativeKey(const JoeKeyRecord* key) {
  // Only clicked and repeated keys reach the native dialog. Without a screen context the key is
  // dropped.
  if (key->type != kJoeKeyRepeated && key->type != kJoeKeyClicked) return 0;
  const int32_t g = joeScreen_getContext();
  if (g == kJoeNoHandle) return 0;
  joeVideo_lock();
  const int32_t answer = nativeCall(key->component, g, key->code);
  joeVideo_unlock();
  // A nonzero answer posts ValueChanged: allowed only for kJoeNativeDialogAllow, always with the
  // initial mode.
  if (answer != 0) {
    joeEvent_postCode(key->component, kJoeEventValueChanged, answer == kJoeNativeDialogAllow ? 1 : 0,
                      field(key->component, FIELD(initialMode)));
  }
  return 0;
}

int32_t defaultHandler(const JoeMessage* m) {
  const int32_t h = m->component;
  const int32_t* a = m->args;
  const int32_t* insets = confirmClass().insets;
  switch (m->code) {
    case kJoeMsgLocation:
      invalidate(h);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgSize: {
      const int32_t title = field(h, FIELD(title));
      // The title gets the full width and its preferred height for that width, capped at the
      // dialog's height.
      joeComponent_setSize(title, a[0], std::min(joeComponent_getPreferredHeightFor(title, a[0]), a[1]));
      const int32_t list = activeList(h);
      if (list != kJoeNoHandle) {
        // The list is as wide as it prefers but no wider than the space between the side insets,
        // and as tall as it prefers at that width but no taller than what the title leaves.
        const int32_t width = std::min(joeComponent_getPreferredWidth(list), a[0] - insets[1] - insets[2]);
        joeComponent_setSize(
            list, width,
            std::min(joeComponent_getPreferredHeightFor(list, width), a[1] - joeComponent_getHeight(title)));
      }
      invalidate(h);
      joeComponent_requestRepaint(h);
      return 0;
    }
    case kJoeMsgShow: {
      joeComponent_show(field(h, FIELD(title)), a[0]);
      const int32_t list = activeList(h);
      if (list != kJoeNoHandle) {
        joeComponent_show(list, a[0]);
        // Each show starts with the list cursor on row 0 and the content scrolled to the top.
        if (joeItemList_size(list) > 0) joeListBox_setSelected(list, 0);
      }
      setField(h, FIELD(scroll), 0);
      invalidate(h);
      relabel(h);
      return joeComponent_baseHandler(m);
    }
    case kJoeMsgPaint:
      paint(h, a[0]);
      return 0;
    case kJoeMsgHide: {
      const int32_t list = activeList(h);
      if (list != kJoeNoHandle) {
        // The list is set Normal before hiding, so it does not keep focus for the next show.
        joeComponent_setState(list, kJoeStateNormal);
        joeComponent_hide(list);
      }
      joeComponent_hide(field(h, FIELD(title)));
      return joeComponent_baseHandler(m);
    }
    case kJoeMsgInputModeChanged:
      // Layout depends on input mode (list x, and child sizes through preferred sizes), so
      // children are resized and laid out again.
      joeComponent_send(h, kJoeMsgSize, joeComponent_getWidth(h), joeComponent_getHeight(h));
      layOut(h);
      return joeComponent_baseHandler(m);
    case kJoeMsgDialogCreated:
    case kJoeMsgDialogDestroying:
    case kJoeMsgDialogPermission:
    case kJoeMsgDialogQuiet31:
    case kJoeMsgDialogQuiet32:
      return 0;
    case kJoeMsgDialogMessage:
    case kJoeMsgDialogOk:
    case kJoeMsgDialogChoice1:
    case kJoeMsgDialogRelabel:
    case kJoeMsgDialogChoice2To4:
    case kJoeMsgDialogChoice5:
    case kJoeMsgDialogChoice6:
    case kJoeMsgDialogTitle:
    case kJoeMsgDialogCancel:
      // Any text change may change a softkey label, so labels are rebuilt. Message and title
      // changes rely on their own invalidation for layout.
      relabel(h);
      return 0;
    default:
      return joeComponent_baseHandler(m);
  }
}

// Each message goes through the class slot table, so joeConfirm_setHandlerSlot and
// joeConfirm_useNativeDialog take effect for existing dialogs too.
int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(confirmClass().slots, kJoeDialogSlots, m); }
int32_t activeKey(const JoeKeyRecord* key) {
  // Reads the class word on every key, so a later joeConfirm_useNativeDialog switches dialogs
  // already made.
  return joeWord_toFunction<JoeKeyHandler>(confirmClass().activeKey)(key);
}
int32_t pointer(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(confirmClass().pointer)(p);
}
// Pointer events are ignored: 0 for every event.
int32_t noPointer(const JoePointerRecord*) { return 0; }

// The children's events stop here: a repaint request becomes the
// dialog's, and each response runs at once.
int32_t childFilter(JoeResponseHandler handler, const JoeEvent* event) {
  // A child's repaint request is redirected to the child's parent, the dialog, so the dialog
  // repaints title, message and list together.
  if (event->code == kJoeEventRepaint) joeComponent_requestRepaint(joeComponent_getParent(event->target));
  joeEvent_respond(handler, event);
  return 1;
}
// The parent link is what childFilter uses to find the dialog.
void adopt(int32_t h, int32_t child) {
  joeComponent_setParent(child, h);
  joeComponent_setEventHook(child, &childFilter);
}
// The rows of a list are kept inside as well.
void hookRows(int32_t list) {
  for (int32_t i = 0; i < joeItemList_size(list); ++i)
    joeComponent_setEventHook(joeItemList_itemAt(list, i), &childFilter);
}
// A kJoeNoHandle child is skipped, so partly built dialogs can be released.
void destroyChildren(int32_t choice, int32_t exclusive, int32_t title) {
  if (choice != kJoeNoHandle) joeRadioButton_destroy(choice);
  if (exclusive != kJoeNoHandle) joeRadioButton_destroy(exclusive);
  if (title != kJoeNoHandle) joeTitle_destroy(title);
}

// The children and the built-in texts; false with the record's handles
// as far as they were made.
bool makeParts(int32_t h) {
  // Each handle is stored before it is checked, so after any failure release sees exactly the
  // parts that were made.
  const int32_t title = joeTitle_create(kJoeOwnerDialogTitle);
  setField(h, FIELD(title), title);
  if (title == kJoeNoHandle || joeTitle_setText(title, units(kDefaultTitle), length16(kDefaultTitle)) != 0)
    return false;
  adopt(h, title);
  const int32_t choice = joeRadioButton_create(kJoeOwnerDialogList);
  setField(h, FIELD(choiceList), choice);
  if (choice == kJoeNoHandle) return false;
  // Six rows with the built-in texts; they stay until the first joeConfirm_setInteractionModes
  // call whose modes differ from the stored ones.
  for (int32_t i = 0; i < kJoeDialogChoices; ++i) {
    if (joeItemList_insert(choice, i) != 0) return false;
  }
  for (int32_t i = 0; i < kJoeDialogChoices; ++i) {
    // The built-in texts are also kept as strings, because joeConfirm_setInteractionModes rebuilds
    // rows from the stored texts.
    if (replaceText(h, FIELD(choiceTexts) + i * 4, units(kDefaultChoices[i]), length16(kDefaultChoices[i]),
                    false) != 0)
      return false;
    if (joeItemList_setItemText(choice, i, units(kDefaultChoices[i]), length16(kDefaultChoices[i])) != 0)
      return false;
  }
  const int32_t exclusive = joeRadioButton_create(kJoeOwnerDialogList);
  setField(h, FIELD(exclusiveList), exclusive);
  // Two rows for the Exclusive type's two choices, whose texts come from
  // joeConfirm_setTextExclusiveChoices.
  if (exclusive == kJoeNoHandle || joeItemList_insert(exclusive, 0) != 0 ||
      joeItemList_insert(exclusive, 1) != 0)
    return false;
  setField(h, FIELD(shownMask), 0);
  // choiceCount tells joeConfirm_setInteractionModes how many rows to delete before rebuilding.
  setField(h, FIELD(choiceCount), kJoeDialogChoices);
  for (const int32_t list : {choice, exclusive}) {
    joeComponent_setActivateOnFocus(list, 1);
    adopt(h, list);
    hookRows(list);
  }
  return true;
}

// The title's text is owned by the title component and is freed with it, not here.
void freeTexts(int32_t h) {
  for (const int32_t at : {FIELD(message), FIELD(okText), FIELD(cancelText)}) {
    const int32_t text = field(h, at);
    if (text != kJoeNoHandle) joeString_destroy(text);
  }
  for (int32_t n = 1; n <= kJoeDialogChoices; ++n) {
    const int32_t text = choiceText(h, n);
    if (text != kJoeNoHandle) joeString_destroy(text);
  }
}

// Unlinks and frees a dialog whose parts are made as far as its handles say.
void release(int32_t h) {
  // Children and texts are freed while subclassTag still holds the dialog tag, which the field
  // reads pass; only then is the tag cleared.
  destroyChildren(field(h, FIELD(choiceList)), field(h, FIELD(exclusiveList)), field(h, FIELD(title)));
  freeTexts(h);
  auto* record = static_cast<JoeConfirmRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, confirmTag()));
  record->subclassTag = 0;
  joeComponent_unlink(&record->base);
  joeHandle_unlock(h);
  joeHandle_free(h);
}

}  // namespace

// Must run before any dialog is created. The arguments are unused. Every slot starts at
// defaultHandler, keys go to dialogKey, pointer events go to noPointer and insets are zero; the
// return is -1 when the class cannot be allocated.
int32_t joeConfirm_moduleInit(int32_t, const char* const*) {
  auto* cls = static_cast<ConfirmClass*>(joeMem_alloc(sizeof(ConfirmClass)));
  if (cls == nullptr) return -1;
  joeClass_fillSlots(cls->slots, kJoeDialogSlots, &defaultHandler);
  cls->activeKey = joeWord_fromFunction(&dialogKey);
  cls->pointer = joeWord_fromFunction(&noPointer);
  for (int32_t& inset : cls->insets) inset = 0;
  gClass = cls;
  return 0;
}

int32_t joeConfirm_moduleFin() {
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeConfirm_create(uint32_t owner) {
  // Only the permission-dialog owner is accepted; any other owner gets kJoeNoHandle with nothing
  // allocated.
  if (owner != static_cast<uint32_t>(kJoeOwnerPermissionDialog)) return kJoeNoHandle;
  const int32_t h = joeHandle_alloc(kJoeConfirmBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoeConfirmRecord*>(joeHandle_lock(h));
  joeComponent_init(h, &record->base, &dispatch, &joeComponent_defaultKeyFilter, &activeKey, &pointer, owner,
                    kJoeKindPermissionDialog);
  record->subclassTag = confirmTag();
  record->scroll = 0;
  record->layoutValid = 0;
  // Defaults: a Choice dialog with no permission index (-1), oneshot as both initial and allowed
  // mode, OK on softkey 1, Cancel on softkey 2, and zero margins.
  record->type = kJoeDialogChoice;
  record->permission = -1;
  record->shownMask = 0;
  record->initialMode = kJoeModeOneshot;
  record->modes = kJoeModeOneshot;
  record->choiceCount = 0;
  record->title = record->message = record->okText = record->cancelText = kJoeNoHandle;
  for (int32_t& text : record->choiceTexts) text = kJoeNoHandle;
  record->choiceList = record->exclusiveList = kJoeNoHandle;
  record->contentHeight = 0;
  record->okPosition = 1;
  record->cancelPosition = 2;
  for (uint8_t& margin : record->base.margins) margin = 0;
  joeHandle_unlock(h);
  // A failed part leaves the handles made so far in the record, and release frees exactly those
  // before returning kJoeNoHandle.
  if (!makeParts(h)) {
    release(h);
    return kJoeNoHandle;
  }
  joeComponent_setActivateOnFocusSilent(h, 1);
  // Both minimum and preferred size are the whole screen.
  joeComponent_setMinimumSizeSilent(h, joeScreen_getWidth(), joeScreen_getHeight());
  joeComponent_setPreferredSizeSilent(h, joeScreen_getWidth(), joeScreen_getHeight());
  joeComponent_send(h, kJoeMsgDialogCreated, static_cast<int32_t>(owner));
  return h;
}

void joeConfirm_destroy(int32_t h) {
  // Handlers see Destroying while the dialog is still complete; it is then detached and its parts
  // and handle are freed.
  joeComponent_send(h, kJoeMsgDialogDestroying);
  auto* record = static_cast<JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  joeComponent_detach(h, record);
  joeHandle_unlock(h);
  release(h);
}

void joeConfirm_setPermissionIndex(int32_t h, int32_t index) {
  const int32_t old = field(h, FIELD(permission));
  setField(h, FIELD(permission), index);
  // The message carries the new index first and the old one second, and is sent only on a change.
  if (old != index) joeComponent_send(h, kJoeMsgDialogPermission, index, old);
}

// Finds the row of `mode` in the shown list: blanket is row 0, session follows it and oneshot
// follows both. For example, modes blanket|oneshot with mode oneshot gives row 1. A mode with no
// row of its own (text 5, Never, or one not allowed) checks row 0.
void joeConfirm_setInitialInteractionMode(int32_t h, int32_t mode) {
  const int32_t modes = field(h, FIELD(modes));
  int32_t index = 0;
  bool found = false;
  if ((modes & kJoeModeBlanket) != 0) {
    if (mode == kJoeModeBlanket) {
      found = true;
    } else {
      index = 1;
    }
  }
  if (!found && (modes & kJoeModeSession) != 0) {
    if (mode == kJoeModeSession) {
      found = true;
    } else {
      ++index;
    }
  }
  if (!found && !((modes & kJoeModeOneshot) != 0 && mode == kJoeModeOneshot)) index = 0;
  setField(h, FIELD(initialMode), mode);
  const int32_t list = field(h, FIELD(choiceList));
  if (index < joeItemList_size(list)) joeItemList_setChecked(list, index, 1, 1);
  // The cursor always returns to row 0, whatever row was checked.
  if (joeItemList_size(list) > 0) joeListBox_setSelected(list, 0);
}

int32_t joeConfirm_setInteractionModes(int32_t h, int32_t modes) {
  // The same modes as stored do nothing, not even a resize.
  if (modes == field(h, FIELD(modes))) return 0;
  const int32_t list = field(h, FIELD(choiceList));
  const int32_t count = std::min(field(h, FIELD(choiceCount)), joeItemList_size(list));
  // Deletes the previously built rows from the top, at most as many as the list holds.
  for (int32_t i = 0; i < count; ++i) joeItemList_delete(list, 0);
  // Inserted at the top in reverse: 1, 2, 4, 5, 6 from the top.
  struct Step {
    int32_t mode;  // 0: always
    int32_t text;
    uint32_t bit;
  };
  constexpr Step kSteps[] = {{kJoeModeNever, 6, kJoeShownText6},
                             {0, 5, kJoeShownText5},
                             {kJoeModeOneshot, 4, kJoeShownText4},
                             {kJoeModeSession, 2, kJoeShownText2},
                             {kJoeModeBlanket, 1, kJoeShownText1}};
  // Text 5 is always shown, and bits 5 and 6 are always in the mask; text 6 gets a row only when
  // Never is allowed. For example, session|oneshot gives rows 2, 4, 5 from the top.
  uint32_t mask = kJoeShownText5 | kJoeShownText6;
  int32_t made = 0;
  int32_t result = 0;
  for (const Step& step : kSteps) {
    if (step.mode != 0 && (modes & step.mode) == 0) continue;
    // After a failed insert the rows made so far stay, but shownMask, choiceCount and modes keep
    // their old values and -1 is returned.
    if (joeItemList_insert(list, 0) != 0) {
      result = -1;
      break;
    }
    joeComponent_setEventHook(joeItemList_itemAt(list, 0), &childFilter);
    setRowText(list, 0, choiceText(h, step.text));
    ++made;
    if (step.mode != 0 && step.mode != kJoeModeNever) mask |= step.bit;
  }
  if (result == 0) {
    setField(h, FIELD(shownMask), static_cast<int32_t>(mask));
    setField(h, FIELD(choiceCount), made);
    setField(h, FIELD(modes), modes);
  }
  invalidate(h);
  // The dialog is resized to its minimum size, which re-sizes the list for its new row count.
  joeComponent_send(h, kJoeMsgSize, joeComponent_getMinimumWidth(h), joeComponent_getMinimumHeight(h));
  return result;
}

// Only stored; the next size, layout or key uses the new type.
void joeConfirm_setDialogType(int32_t h, int32_t type) { setField(h, FIELD(type), type); }

int32_t joeConfirm_setTextChoices(int32_t h, int32_t rebuild, const uint16_t* const chars[kJoeDialogChoices],
                                  const int32_t lengths[kJoeDialogChoices]) {
  // Rebuilding with all modes lets every text reach a row. The saved modes and initial mode are
  // restored afterwards, which rebuilds the rows from the new texts.
  const int32_t savedInitial = field(h, FIELD(initialMode));
  const int32_t savedModes = field(h, FIELD(modes));
  if (rebuild != 0 && joeConfirm_setInteractionModes(h, kAllModes) != 0) return -1;
  const int32_t list = field(h, FIELD(choiceList));
  // Runs from 6 down to 1. Texts 2 and 3 both map to row 1, so text 2, written later, is the one
  // shown there.
  for (int32_t n = kJoeDialogChoices; n >= 1; --n) {
    if (replaceText(h, FIELD(choiceTexts) + (n - 1) * 4, chars[n - 1], lengths[n - 1], false) != 0) return -1;
    // A row the list does not hold now is left: the stored text serves the
    // next rebuild.
    if (kFullRow[n - 1] < joeItemList_size(list)) setRowText(list, kFullRow[n - 1], choiceText(h, n));
    joeComponent_send(h, kTextMessage[n - 1]);
  }
  if (rebuild != 0) {
    if (joeConfirm_setInteractionModes(h, savedModes) != 0) return -1;
    joeConfirm_setInitialInteractionMode(h, savedInitial);
  }
  return 0;
}

int32_t joeConfirm_setTextExclusiveChoices(int32_t h, const uint16_t* first, int32_t firstLength,
                                           const uint16_t* second, int32_t secondLength) {
  // Sets both rows and checks row 0. A failure on either row returns -1 before the check and the
  // resize.
  const int32_t list = field(h, FIELD(exclusiveList));
  if (joeItemList_setItemText(list, 0, first, firstLength) != 0 ||
      joeItemList_setItemText(list, 1, second, secondLength) != 0)
    return -1;
  joeItemList_setChecked(list, 0, 1, 1);
  invalidate(h);
  joeComponent_send(h, kJoeMsgSize, joeComponent_getMinimumWidth(h), joeComponent_getMinimumHeight(h));
  return 0;
}

// A null text stores an empty string rather than clearing the label.
int32_t joeConfirm_setTextOk(int32_t h, const uint16_t* chars, int32_t length) {
  if (replaceText(h, FIELD(okText), chars, length, false) != 0) return -1;
  joeComponent_send(h, kJoeMsgDialogOk);
  return 0;
}
int32_t joeConfirm_setTextCancel(int32_t h, const uint16_t* chars, int32_t length) {
  if (replaceText(h, FIELD(cancelText), chars, length, false) != 0) return -1;
  joeComponent_send(h, kJoeMsgDialogCancel);
  return 0;
}
// A null message clears it, so it is neither drawn nor counted in the content height.
int32_t joeConfirm_setMessage(int32_t h, const uint16_t* chars, int32_t length) {
  if (replaceText(h, FIELD(message), chars, length, true) != 0) return -1;
  invalidate(h);
  joeComponent_send(h, kJoeMsgDialogMessage);
  return 0;
}
int32_t joeConfirm_setTitle(int32_t h, const uint16_t* chars, int32_t length) {
  if (joeTitle_setText(field(h, FIELD(title)), chars, length) != 0) return -1;
  joeComponent_send(h, kJoeMsgDialogTitle);
  return 0;
}

void joeConfirm_setOkKeyPosition(int32_t h, int32_t position) {
  // Positions run from 1 to kJoeSoftkeys; an out-of-range position raises kJoeErrorArgument.
  if (position < 1 || position > kJoeSoftkeys) joeError_raise(kJoeErrorArgument);
  setField(h, FIELD(okPosition), position);
}
void joeConfirm_setCancelKeyPosition(int32_t h, int32_t position) {
  if (position < 1 || position > kJoeSoftkeys) joeError_raise(kJoeErrorArgument);
  setField(h, FIELD(cancelPosition), position);
}

// Writes the base record directly with no message or repaint; the colour shows at the next paint.
void joeConfirm_setForegroundColor(int32_t h, uint32_t argb) {
  joeObject_setInt(h, 0, joeComponent_tag(), offsetof(JoeComponentRecord, foreground),
                   static_cast<int32_t>(argb));
}
void joeConfirm_setBackgroundColor(int32_t h, uint32_t argb) {
  joeObject_setInt(h, 0, joeComponent_tag(), offsetof(JoeComponentRecord, background),
                   static_cast<int32_t>(argb));
}

// Shared by all dialogs and not followed by invalidate, so each dialog uses the new insets at its
// next layout.
void joeConfirm_setClientInsets(int32_t top, int32_t left, int32_t right, int32_t bottom) {
  int32_t* insets = confirmClass().insets;
  insets[0] = top;
  insets[1] = left;
  insets[2] = right;
  insets[3] = bottom;
}

// Class-wide: painting and active keys go to the platform dialog for every dialog, existing ones
// included, while other messages keep their handlers.
void joeConfirm_useNativeDialog() {
  confirmClass().slots[kJoeMsgPaint] = joeWord_fromFunction(&nativePaint);
  confirmClass().activeKey = joeWord_fromFunction(&nativeKey);
}

void joeConfirm_setHandlerSlot(int32_t code, JoeClassHandler handler) {
  joeClass_setSlot(confirmClass().slots, kJoeDialogSlots, code, handler);
}

int32_t joeConfirm_getChoiceList(int32_t h) { return field(h, FIELD(choiceList)); }
int32_t joeConfirm_getExclusiveList(int32_t h) { return field(h, FIELD(exclusiveList)); }
int32_t joeConfirm_getTitle(int32_t h) { return field(h, FIELD(title)); }
// Bits of the texts the choice list shows, as set by the last successful
// joeConfirm_setInteractionModes; 0 before the first.
uint32_t joeConfirm_getShownMask(int32_t h) { return static_cast<uint32_t>(field(h, FIELD(shownMask))); }
int32_t joeConfirm_getScroll(int32_t h) { return field(h, FIELD(scroll)); }
int32_t joeConfirm_getContentHeight(int32_t h) { return field(h, FIELD(contentHeight)); }
#undef FIELD
