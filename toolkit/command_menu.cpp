// The command menu (see command_menu.h).
#include "toolkit/command_menu.h"

#include <algorithm>
#include <iterator>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/drawing.h"
#include "toolkit/leaf.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// The title's characters; moduleInit measures their width once, in the default font.
constexpr uint16_t kTitle[] = {'M', 'e', 'n', 'u'};
constexpr uint16_t kBack[] = {'B', 'a', 'c', 'k'};
// The text of row 0 while a menu is shown on a platform without soft keys.
constexpr uint16_t kCloseRow[] = {'<', '<', ' ', 'C', 'l', 'o', 's', 'e', ' ', '>', '>'};
constexpr uint32_t kCloseInk = 0xFF0000FF;

// The class record shared by every command menu. Its slots, input handlers, title width and looks
// live here, so changing them affects all menus.
struct MenuClass {
  uint32_t slots[kJoeListWidgetSlots];
  uint32_t activeKey;
  uint32_t pointer;
  int32_t titleWidth;
  JoeStylePart titleColour;
  JoeStylePart underlineColour;
  // Close-row ink and paper. Each is applied to the row only when its kind is kJoeLookLiteral, so
  // by default only the ink is set.
  JoeStylePart closeInk;
  JoeStylePart closePaper;
  JoeCancelLabels labels;
};

VS_VMBSS(VmPtr<MenuClass>) gClass;

MenuClass& menuClass() { return *gClass.get(); }
uint32_t menuTag() { return joeWord_fromFunction(&joeCommandMenu_moduleInit); }

#define FIELD(name) static_cast<int32_t>(offsetof(JoeCommandMenuRecord, name))

int32_t closeRow(int32_t h) { return joeObject_getInt(h, kJoeListBoxBytes, menuTag(), FIELD(closeRow)); }
void setCloseRow(int32_t h, int32_t on) {
  joeObject_setInt(h, kJoeListBoxBytes, menuTag(), FIELD(closeRow), on);
}
// Nonzero when the platform reports soft keys. It decides between the cancel label and the close
// row.
int32_t softkeys() { return joeScreen_getInfoWord(); }

int32_t dispatch(const JoeMessage* m) { return joeClass_dispatch(menuClass().slots, kJoeListWidgetSlots, m); }
int32_t activeKey(const JoeKeyRecord* key) {
  return joeWord_toFunction<JoeKeyHandler>(menuClass().activeKey)(key);
}
int32_t pointer(const JoePointerRecord* p) {
  return joeWord_toFunction<JoePointerHandler>(menuClass().pointer)(p);
}
int32_t noPointer(const JoePointerRecord*) { return 0; }

// Its repaint requests are drawn at once; everything else goes on.
int32_t menuListener(JoeResponseHandler handler, const JoeEvent* event, uint32_t*) {
  // Any other event, or a repaint of a component that is not a command menu, goes to the listener
  // saved at takeover.
  if (event->code != kJoeEventRepaint || joeComponent_getKind(event->target) != kJoeKindCommandMenu) {
    return joeEvent_passToSaved(handler, event);
  }
  // The menu is painted straight onto the screen, and the event is answered here instead of being
  // passed on.
  joeScreen_paintOver(event->target);
  joeEvent_respond(handler, event);
  return 1;
}

void addCloseRow(int32_t h) {
  // Does nothing when the row is already there, so a second Show adds no duplicate.
  if (closeRow(h) != 0) return;
  // Failing to insert the row or to set its text raises the item error. The flag is set only after
  // both succeed.
  if (joeItemList_insert(h, 0) != 0) joeError_raise(kJoeErrorItem);
  if (joeItemList_setItemText(h, 0, kCloseRow, static_cast<int32_t>(std::size(kCloseRow))) != 0) {
    joeError_raise(kJoeErrorItem);
  }
  setCloseRow(h, 1);
  const int32_t row = joeItemList_itemAt(h, 0);
  const MenuClass& cls = menuClass();
  if (cls.closeInk.kind == kJoeLookLiteral) joeComponent_setForeground(row, cls.closeInk.argb);
  if (cls.closePaper.kind == kJoeLookLiteral) joeComponent_setBackground(row, cls.closePaper.argb);
  // Row 0 is selected, so the cursor starts on the close row.
  joeListBox_setSelected(h, 0);
}
void dropCloseRow(int32_t h) {
  // The flag is cleared before the row is deleted; with no close row, nothing is removed.
  if (closeRow(h) == 0) return;
  setCloseRow(h, 0);
  joeItemList_delete(h, 0);
}

void paint(int32_t h, int32_t g) {
  JoeComponentRecord base;
  {
    // The base fields are copied under the lock, and the handle is unlocked before any drawing or
    // item painting.
    const auto* r = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
    base = *r;
    joeHandle_unlock(h);
  }
  const MenuClass& cls = menuClass();
  // Both colours are resolved from the class looks, with the component's foreground passed in. By
  // default both looks are of the foreground kind.
  const uint32_t title = joeLook_resolve(h, cls.titleColour.kind, cls.titleColour.argb, base.foreground);
  const uint32_t underline =
      joeLook_resolve(h, cls.underlineColour.kind, cls.underlineColour.argb, base.foreground);
  if (joeLook_drawn(base.background)) {
    const int32_t all[4] = {base.x, base.y, base.width, base.height};
    joeGraphics_setColor(g, base.background);
    joeDraw_fillRect(g, all);
  }
  const int32_t font = joeComponent_getDefaultFont();
  const int32_t lineHeight = joeFont_getHeight(font);
  // The title is centred and never starts below 0. A width of 240 with a title 40 wide gives 100;
  // a title wider than the box starts at 0.
  const int32_t titleX = std::max(0, (base.width - cls.titleWidth) / 2);
  if (joeLook_drawn(title)) {
    joeGraphics_setFont(g, font);
    joeGraphics_setColor(g, title);
    joeDraw_chars(g, kTitle, static_cast<int32_t>(std::size(kTitle)), titleX, base.y);
  }
  if (joeLook_drawn(underline)) {
    joeGraphics_setStrokeStyle(g, kJoeStrokeSolid);
    joeGraphics_setColor(g, underline);
    // The underline sits one font height below the box top and is as long as the title.
    joeDraw_line(g, titleX, base.y + lineHeight, titleX + cls.titleWidth, base.y + lineHeight);
  }
  // Rows are painted after the title, and then the soft-key labels are reported.
  joeListBox_paintItems(h, g);
  joeListBox_reportSoftkeys(h, &cls.labels);
}

int32_t defaultHandler(const JoeMessage* m) {
  const int32_t h = m->component;
  switch (m->code) {
    case kJoeMsgShow:
      // The listener is taken first. The repaint request below is posted because the shown flag is
      // already set when Show arrives.
      joeEvent_takeListener(&menuListener);
      if (softkeys() == 0) {
        addCloseRow(h);
      } else {
        joeListBox_labelCancel(&menuClass().labels);
      }
      joeComponent_requestRepaint(h);
      return joeListBox_defaultHandler(m);
    case kJoeMsgPaint:
      paint(h, m->args[0]);
      return 0;
    case kJoeMsgHide:
      // Hide drops the close row before it gives the listener back, then lets the list box finish.
      dropCloseRow(h);
      joeEvent_giveListenerBack(&menuListener);
      return joeListBox_defaultHandler(m);
    case kJoeMsgListCreated:
    // Creation and destruction notices stop here and never reach the list box's handler.
    case kJoeMsgListDestroying:
      return 0;
    default:
      return joeListBox_defaultHandler(m);
  }
}

// Row i (the close row counted) chosen: its command, or the close.
void choose(int32_t h, int32_t row) {
  // The row index counts the close row. An unchecked row is checked first, and its previous state
  // is what gets posted.
  const int32_t was = joeItemList_isChecked(h, row);
  if (was == 0) joeItemList_setChecked(h, row, 1, 1);
  int32_t command = row;
  if (closeRow(h) != 0) {
    dropCloseRow(h);
    // With the close row present, row 0 becomes -1 and posts Closed, while row 3 becomes command
    // 2.
    command = row - 1;
  }
  if (command < 0) {
    joeEvent_postCode(h, kJoeEventClosed);
  } else {
    joeEvent_postCode(h, kJoeEventValueChanged, command, 1, was);
  }
}

int32_t menuKey(const JoeKeyRecord* key) {
  const JoeCancelLabels& labels = menuClass().labels;
  // Keys of any type other than clicked go straight to the list box.
  if (key->type != kJoeKeyClicked) return joeListBox_activeKey(key, &labels);
  const int32_t h = key->component;
  const int32_t size = joeItemList_size(h);
  const int32_t code = key->code;
  if (code == kJoeKeySelect) {
    const int32_t selected = joeListBox_getSelected(h);
    // With no selection, select does nothing but is still consumed.
    if (selected >= 0) choose(h, selected);
    return kJoeKeyConsumed;
  }
  if (code >= kJoeKey0 && code <= kJoeKey9) {
    // Digit 0 stands for row 9, the last digit row; other digits take the row at code minus one.
    // Digits choose only when the menu has at most 10 rows, the close row counted. With the close
    // row present, digit 1 picks row 0 and closes the menu.
    const int32_t row = code == kJoeKey0 ? kJoeMenuDigitRows - 1 : code - 1;
    if (row < size && size <= kJoeMenuDigitRows) choose(h, row);
    return kJoeKeyConsumed;
  }
  // Soft keys are always consumed. Only the one found by offsetting select by labels.softkey
  // closes the menu, and only on a platform with soft keys.
  if (code >= kJoeKeySoft1 && code <= kJoeKeySoft3) {
    if (code == kJoeKeySelect + static_cast<int32_t>(labels.softkey) && softkeys() > 0) {
      joeEvent_postCode(h, kJoeEventClosed);
    }
    return kJoeKeyConsumed;
  }
  return joeListBox_activeKey(key, &labels);
}

}  // namespace

int32_t joeCommandMenu_moduleInit(int32_t, const char* const*) {
  auto* cls = static_cast<MenuClass*>(joeMem_alloc(sizeof(MenuClass)));
  if (cls == nullptr) return -1;
  // Every slot starts at the menu's default handler, which forwards what it does not handle to the
  // list box.
  joeClass_fillSlots(cls->slots, kJoeListWidgetSlots, &defaultHandler);
  cls->activeKey = joeWord_fromFunction(&menuKey);
  cls->pointer = joeWord_fromFunction(&noPointer);
  // The component module must be initialised first, because the title width is measured with its
  // default font.
  cls->titleWidth =
      joeFont_getCharsWidth(joeComponent_getDefaultFont(), kTitle, static_cast<int32_t>(std::size(kTitle)));
  cls->titleColour = {kJoeLookForeground, 0};
  cls->underlineColour = {kJoeLookForeground, 0};
  cls->closeInk = {kJoeLookLiteral, kCloseInk};
  cls->closePaper = {kJoeLookBackground, 0};
  // The labels are zeroed before soft key 1 gets the "Back" pair, so the other pairs stay empty.
  cls->labels = JoeCancelLabels{};
  cls->labels.softkey = 1;
  cls->labels.pairs[0] = {vsWord_fromPointer(kBack), static_cast<int32_t>(std::size(kBack))};
  gClass = cls;
  return 0;
}

int32_t joeCommandMenu_moduleFin() {
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeCommandMenu_create(uint32_t owner) {
  const int32_t h = joeHandle_alloc(kJoeCommandMenuBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  auto* record = static_cast<JoeCommandMenuRecord*>(joeHandle_lock(h));
  // A failed list-box setup frees the handle and returns -1.
  if (joeListBox_create(h, &record->box, &dispatch, &joeItemList_keyFilter, &activeKey, &pointer, owner,
                        kJoeKindCommandMenu, 0, kJoeItemNumbered) == 0) {
    joeHandle_unlock(h);
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  // The tag stored after the list box's bytes lets later menu calls recognise this handle.
  record->subclassTag = menuTag();
  record->closeRow = 0;
  JoeComponentRecord& base = record->box.list.base;
  // The top margin leaves room for the title: with a font 16 high it is 18. The sides are 12 and
  // the bottom 0, each stored as a byte.
  const int32_t margins[4] = {joeFont_getHeight(joeComponent_getDefaultFont()) + kJoeMenuTitleGap,
                              kJoeMenuSideMargin, kJoeMenuSideMargin, 0};
  for (int32_t i = 0; i < 4; ++i) base.margins[i] = static_cast<uint8_t>(margins[i]);
  base.width = joeScreen_getWidth();
  base.height = joeScreen_getHeight();
  joeHandle_unlock(h);
  // It is set silently, so no message reaches the class before ListCreated.
  joeComponent_setActivateOnFocusSilent(h, 1);
  joeComponent_send(h, kJoeMsgListCreated, static_cast<int32_t>(owner));
  return h;
}

void joeCommandMenu_destroy(int32_t h) {
  // The tagged lock checks that the handle belongs to this module before anything is torn down.
  joeObject_lock(h, kJoeListBoxBytes, menuTag());
  joeHandle_unlock(h);
  // Hiding a shown menu drops its close row and gives the listener back; for a hidden menu this
  // does nothing.
  joeComponent_hide(h);
  joeComponent_send(h, kJoeMsgListDestroying);
  joeListBox_finalize(h);
  // The tag is cleared before the list box is destroyed, so the handle no longer carries the menu
  // tag.
  joeObject_setWord(h, kJoeListBoxBytes, menuTag(), FIELD(subclassTag), 0);
  joeListBox_destroy(h);
  joeHandle_free(h);
}

int32_t joeCommandMenu_hasCloseRow(int32_t h) { return closeRow(h); }
#undef FIELD
