// Item lists (see item_list.h).
#include "toolkit/item_list.h"

#include <algorithm>

#include "ce/substrate/vm_sections.h"
#include "toolkit/joe_defs.h"
#include "toolkit/list_element.h"
#include "toolkit/object.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/vector.h"

namespace {

// Two module-wide numbers, both set at init to the default font's height less one; this file only
// stores and returns them.
struct Numbers {
  int32_t first;
  int32_t second;
};
VS_VMBSS(Numbers) gNumbers;

// Written into subclassTag at creation and cleared to 0 on release. listInt and setListInt hand it
// to the object accessors, so a released list no longer matches it.
uint32_t listTag() { return joeWord_fromFunction(&joeItemList_moduleInit); }

// A field's byte offset in JoeItemListRecord, as the int accessors below take it.
#define FIELD(name) static_cast<int32_t>(offsetof(JoeItemListRecord, name))

int32_t listInt(int32_t h, int32_t field) {
  return joeObject_getInt(h, kJoeComponentBaseBytes, listTag(), field);
}
void setListInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, listTag(), field, value);
}
int32_t itemsOf(int32_t h) { return listInt(h, FIELD(items)); }

// Rows are 0..size-1. The name itemChecked means the index was checked, not the row; it answers
// the row's handle.
void checkItemIndex(int32_t h, int32_t index) {
  if (index < 0 || index >= joeItemList_size(h)) joeError_raise(kJoeErrorArgument);
}
int32_t itemChecked(int32_t h, int32_t index) {
  checkItemIndex(h, index);
  return joeItemList_itemAt(h, index);
}

// Restores the rule that the row at position i has index i, after an insert or delete has shifted
// the rows from here on.
void renumberFrom(int32_t h, int32_t index) {
  for (int32_t i = index; i < joeItemList_size(h); ++i) joeListElement_setIndex(joeItemList_itemAt(h, i), i);
}
// The first checked row at or after index, -1 for none.
int32_t nextChecked(int32_t h, int32_t index) {
  for (int32_t i = index; i < joeItemList_size(h); ++i) {
    if (joeListElement_isChecked(joeItemList_itemAt(h, i)) != 0) return i;
  }
  return -1;
}

JoeRect itemBounds(int32_t h) {
  return {joeComponent_getX(h), joeComponent_getY(h), joeComponent_getWidth(h), joeComponent_getHeight(h)};
}

// The list's state reaches its rows: switched off, every row is; switched
// on again, every row is normal. Then the module on the list answers.
int32_t listDispatch(const JoeMessage* message) {
  const int32_t h = message->component;
  if (message->code == kJoeMsgState) {
    const int32_t now = message->args[0], before = message->args[1];
    int32_t state = -1;
    // Only crossings of the disabled state reach the rows. Going to disabled, or to a state not
    // above it, disables every row; leaving disabled makes every row normal. Moves between other
    // states change no row.
    if (before != kJoeStateDisabled && now <= kJoeStateDisabled) state = kJoeStateDisabled;
    if (before == kJoeStateDisabled && now != kJoeStateDisabled) state = kJoeStateNormal;
    if (state != -1) {
      for (int32_t i = 0; i < joeItemList_size(h); ++i)
        joeComponent_setState(joeItemList_itemAt(h, i), state);
    }
  }
  return joeWord_toFunction<JoeClassHandler>(listInt(h, FIELD(widgetHandler)))(message);
}

}  // namespace

int32_t joeItemList_moduleInit(int32_t, const char* const*) {
  const int32_t height = joeFont_getHeight(joeComponent_getDefaultFont()) - 1;
  gNumbers.first = height;
  gNumbers.second = height;
  return 0;
}
int32_t joeItemList_moduleFin() { return 0; }

void joeItemList_setNumbers(int32_t first, int32_t second) {
  if (first < 0 || second < 0) joeError_raise(kJoeErrorArgument);
  gNumbers.first = first;
  gNumbers.second = second;
}
int32_t joeItemList_firstNumber() { return gNumbers.first; }
int32_t joeItemList_secondNumber() { return gNumbers.second; }

int32_t joeItemList_create(int32_t handle, JoeItemListRecord* record, JoeClassHandler widgetHandler,
                           JoeKeyHandler keyFilter, JoeKeyHandler activeKeyHandler,
                           JoePointerHandler pointerHandler, uint32_t owner, int32_t kind, int32_t multiple,
                           int32_t itemKind) {
  // The vector is made before anything is linked, so failing here leaves the handle untouched.
  // multiple is stored as 0 or 1, and no row is checked yet.
  const int32_t items = joeVector_create();
  if (items == kJoeNoHandle) return 0;
  joeComponent_init(handle, &record->base, &listDispatch, keyFilter, activeKeyHandler, pointerHandler, owner,
                    kind);
  record->subclassTag = listTag();
  record->widgetHandler = joeWord_fromFunction(widgetHandler);
  record->itemKind = static_cast<uint32_t>(itemKind);
  record->multiple = multiple != 0 ? 1 : 0;
  record->firstChecked = -1;
  record->items = items;
  record->fitPolicy = kJoeFitDefault;
  record->text = kJoeNoHandle;
  return 1;
}

// Locked at offset 0 with the component tag, so only the component base is touched.
void joeItemList_finalize(int32_t h) {
  auto* record = static_cast<JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
  joeComponent_detach(h, record);
  joeHandle_unlock(h);
}

namespace {

// text is read before the fields are cleared so it can be destroyed after the unlock. The tag set
// to 0 stops the handle matching listTag() afterwards. A view skips the rows and their vector,
// which stay with the list they belong to.
void release(int32_t h, bool ownsRows) {
  const int32_t items = itemsOf(h);
  if (ownsRows) {
    for (int32_t i = 0; i < joeVector_count(items); ++i) joeListElement_destroy(joeVector_get(items, i));
    joeVector_clear(items);
  }
  auto* record = static_cast<JoeItemListRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, listTag()));
  const int32_t text = record->text;
  record->items = kJoeNoHandle;
  record->text = kJoeNoHandle;
  record->subclassTag = 0;
  joeComponent_unlink(&record->base);
  joeHandle_unlock(h);
  if (ownsRows) joeVector_destroy(items);
  if (text != kJoeNoHandle) joeString_destroy(text);
}

}  // namespace

void joeItemList_destroy(int32_t h) { release(h, true); }
void joeItemList_destroyView(int32_t h) { release(h, false); }

int32_t joeItemList_size(int32_t h) { return joeVector_count(itemsOf(h)); }
int32_t joeItemList_itemAt(int32_t h, int32_t index) { return joeVector_get(itemsOf(h), index); }

// The new row takes the list's owner, item kind, fit policy and foreground, and background 0. If
// the vector cannot take it, the row is destroyed again and -1 answered.
int32_t joeItemList_insert(int32_t h, int32_t index) {
  if (index < 0 || index > joeItemList_size(h)) joeError_raise(kJoeErrorArgument);
  const int32_t item =
      joeListElement_create(joeComponent_getOwner(h), static_cast<int32_t>(listInt(h, FIELD(itemKind))));
  if (item == kJoeNoHandle) return -1;
  joeComponent_setParent(item, h);
  joeListElement_setFitPolicy(item, listInt(h, FIELD(fitPolicy)), 1);
  joeListElement_setIndex(item, index);
  joeComponent_setForeground(item, joeComponent_getForeground(h));
  joeComponent_setBackground(item, 0);
  if (joeVector_insert(itemsOf(h), item, index) != 0) {
    joeListElement_destroy(item);
    return -1;
  }
  // A checked row at or after the insert position moves down one: with first checked 2, an insert
  // at 2 makes it 3.
  const int32_t first = listInt(h, FIELD(firstChecked));
  if (first >= index) setListInt(h, FIELD(firstChecked), first + 1);
  // The new row already has its index, so renumbering starts one after it.
  renumberFrom(h, index + 1);
  joeComponent_send(h, kJoeMsgListInserted, index);
  return 0;
}

void joeItemList_delete(int32_t h, int32_t index) {
  checkItemIndex(h, index);
  // Deleting goes out while the row still exists; Deleted goes out after the rows are renumbered.
  joeComponent_send(h, kJoeMsgListDeleting, index);
  joeListElement_destroy(joeItemList_itemAt(h, index));
  joeVector_remove(itemsOf(h), index);
  const int32_t first = listInt(h, FIELD(firstChecked));
  // When the first checked row goes, a multiple list searches on from the same index, which now
  // holds the next row. With rows 1 and 4 checked, deleting 1 leaves first checked 3. A single
  // list has no checked row left.
  if (first == index) {
    setListInt(h, FIELD(firstChecked), listInt(h, FIELD(multiple)) != 0 ? nextChecked(h, index) : -1);
  } else if (first > index) {
    setListInt(h, FIELD(firstChecked), first - 1);
  }
  renumberFrom(h, index);
  joeComponent_send(h, kJoeMsgListDeleted, index);
}

int32_t joeItemList_setItemText(int32_t h, int32_t index, const uint16_t* chars, int32_t length) {
  return joeListElement_setText(itemChecked(h, index), chars, length);
}
int32_t joeItemList_getItemText(int32_t h, int32_t index) {
  return joeListElement_getText(itemChecked(h, index));
}
void joeItemList_setItemImage(int32_t h, int32_t index, int32_t kind, int32_t image) {
  joeListElement_setImage(itemChecked(h, index), kind, image);
}
int32_t joeItemList_getItemImage(int32_t h, int32_t index, int32_t kind) {
  return joeListElement_getImage(itemChecked(h, index), kind);
}
void joeItemList_setItemFont(int32_t h, int32_t index, int32_t font) {
  joeComponent_setFont(itemChecked(h, index), font);
}
int32_t joeItemList_getItemFont(int32_t h, int32_t index) {
  return joeComponent_getFont(itemChecked(h, index));
}

void joeItemList_setChecked(int32_t h, int32_t index, int32_t checked, int32_t notify) {
  const int32_t item = itemChecked(h, index);
  const int32_t state = checked != 0 ? 1 : 0;
  if (joeListElement_isChecked(item) == state) return;
  const bool multiple = listInt(h, FIELD(multiple)) != 0;
  const int32_t first = listInt(h, FIELD(firstChecked));
  // firstChecked is settled before the row changes. Unchecking in a single list clears it. In a
  // multiple list, when it was this row, the search starts at index + 1 to skip the row that is
  // still marked.
  if (state == 0) {
    if (!multiple) {
      setListInt(h, FIELD(firstChecked), -1);
    } else if (first == index) {
      setListInt(h, FIELD(firstChecked), nextChecked(h, index + 1));
    }
  } else if (first == -1) {
    setListInt(h, FIELD(firstChecked), index);
  } else if (multiple) {
    setListInt(h, FIELD(firstChecked), std::min(first, index));
  } else {
    joeItemList_setChecked(h, first, 0, notify);
    setListInt(h, FIELD(firstChecked), index);
  }
  joeListElement_setChecked(item, state, notify);
}
int32_t joeItemList_isChecked(int32_t h, int32_t index) {
  return joeListElement_isChecked(itemChecked(h, index));
}
int32_t joeItemList_firstChecked(int32_t h) { return listInt(h, FIELD(firstChecked)); }
int32_t joeItemList_isMultiple(int32_t h) { return listInt(h, FIELD(multiple)); }

int32_t joeItemList_setFitPolicy(int32_t h, int32_t policy, int32_t notify) {
  // Each row gets the new policy with the same notify, and the list's message carries the new and
  // the old policy.
  if (policy < 0 || policy >= kJoeFitPolicies) joeError_raise(kJoeErrorArgument);
  const int32_t old = listInt(h, FIELD(fitPolicy));
  if (old == policy) return 0;
  setListInt(h, FIELD(fitPolicy), policy);
  for (int32_t i = 0; i < joeItemList_size(h); ++i)
    joeListElement_setFitPolicy(joeItemList_itemAt(h, i), policy, notify);
  if (notify != 0) joeComponent_send(h, kJoeMsgListFit, policy, old);
  return 1;
}
int32_t joeItemList_getFitPolicy(int32_t h) { return listInt(h, FIELD(fitPolicy)); }

int32_t joeItemList_setText(int32_t h, const uint16_t* chars, int32_t length) {
  // The new string is made before the old one is destroyed, so a failure keeps the old text. The
  // message carries the new handle, or -1 when the text is cleared.
  int32_t text = kJoeNoHandle;
  if (chars != nullptr) {
    text = joeString_fromChars(chars, length);
    if (text == kJoeNoHandle) return -1;
  }
  const int32_t old = listInt(h, FIELD(text));
  setListInt(h, FIELD(text), text);
  if (old != kJoeNoHandle) joeString_destroy(old);
  joeComponent_send(h, kJoeMsgListText, text);
  return 0;
}
int32_t joeItemList_getText(int32_t h) { return listInt(h, FIELD(text)); }

// items is a vector handle, so afterwards both lists name the same vector.
void joeItemList_copyChoiceState(int32_t to, int32_t from) {
  for (const int32_t field :
       {FIELD(itemKind), FIELD(multiple), FIELD(firstChecked), FIELD(items), FIELD(fitPolicy)}) {
    setListInt(to, field, listInt(from, field));
  }
}

void joeItemList_share(int32_t to, int32_t from) {
  // The own vector handle is read before the copy overwrites items, so this one is freed, not the
  // shared one.
  const int32_t own = itemsOf(to);
  if (joeVector_count(own) != 0) joeError_raise(kJoeErrorState);
  joeItemList_copyChoiceState(to, from);
  joeVector_destroy(own);
}

// Rows stack, so their heights add and the width is the widest row's.
void joeItemList_preferredSize(int32_t h, int32_t out[2]) {
  out[0] = out[1] = 0;
  for (int32_t i = 0; i < joeItemList_size(h); ++i) {
    const int32_t item = joeItemList_itemAt(h, i);
    out[0] = std::max(out[0], joeComponent_getPreferredWidth(item));
    out[1] += joeComponent_getPreferredHeight(item);
  }
}
// The minimum size takes the largest of both, not a sum of heights.
void joeItemList_minimumSize(int32_t h, int32_t out[2]) {
  out[0] = out[1] = 0;
  for (int32_t i = 0; i < joeItemList_size(h); ++i) {
    const int32_t item = joeItemList_itemAt(h, i);
    out[0] = std::max(out[0], joeComponent_getMinimumWidth(item));
    out[1] = std::max(out[1], joeComponent_getMinimumHeight(item));
  }
}

int32_t joeItemList_preferredHeightFor(int32_t h, int32_t width, int32_t limit) {
  int32_t sum = 0;
  for (int32_t i = 0; i < joeItemList_size(h); ++i) {
    const int32_t height = joeComponent_getPreferredHeightFor(joeItemList_itemAt(h, i), width);
    // For example, rows of 10 and 30 with limit 20 give 30.
    sum += limit == -1 ? height : std::min(height, limit);
  }
  return sum;
}

// Each row gets the full area width and a height of at most the area's, placed below the last.
// Rows past the area's bottom are still placed there, and painting clips them.
void joeItemList_layout(int32_t h, const JoeRect* area) {
  int32_t top = area->y;
  for (int32_t i = 0; i < joeItemList_size(h); ++i) {
    const int32_t item = joeItemList_itemAt(h, i);
    const int32_t height = std::min(joeComponent_getPreferredHeightFor(item, area->width), area->height);
    joeComponent_setSize(item, area->width, height);
    joeComponent_setLocation(item, area->x, top);
    top += height;
  }
}

void joeItemList_scrollIntoView(int32_t h, const JoeRect* area, int32_t index) {
  const int32_t size = joeItemList_size(h);
  int32_t offset = 0;
  if (index != -1) {
    const JoeRect item = itemBounds(itemChecked(h, index));
    const int32_t bottom = item.y + item.height, areaBottom = area->y + area->height;
    // Only a row that is not wholly inside moves. A row at 120..140 in an area 0..100 gets offset
    // -40 and ends at 80..100; a row at -30 gets 30. A taller row whose top is inside is aligned
    // by its bottom.
    if (item.y < area->y || bottom > areaBottom)
      offset = item.y >= area->y ? areaBottom - bottom : area->y - item.y;
  } else if (size > 0) {
    offset = area->y - joeComponent_getY(joeItemList_itemAt(h, 0));
  }
  // Every row moves by the same offset and takes the area's x.
  for (int32_t i = 0; i < size; ++i) {
    const int32_t item = joeItemList_itemAt(h, i);
    joeComponent_setLocation(item, area->x, joeComponent_getY(item) + offset);
  }
}

void joeItemList_paintItems(int32_t h, int32_t graphics, const JoeRect* area) {
  JoeRect saved;
  // Rectangles are passed as the address of their first field: x, then y, width, height.
  joeGraphics_getClip(graphics, &saved.x);
  JoeRect visible = saved;
  joeRect_intersect(&visible, area);
  for (int32_t i = 0; i < joeItemList_size(h); ++i) {
    const int32_t item = joeItemList_itemAt(h, i);
    JoeRect bounds = itemBounds(item);
    // visible is the clip met with the area. A row outside it is skipped; any other is painted
    // with the clip narrowed to its part.
    if (!joeRect_intersects(&bounds, &visible)) continue;
    joeRect_intersect(&bounds, &visible);
    joeGraphics_setClip(graphics, &bounds.x);
    joeComponent_paint(item, graphics);
  }
  joeGraphics_setClip(graphics, &saved.x);
}

int32_t joeItemList_keyFilter(const JoeKeyRecord* key) { return joeComponent_defaultKeyFilter(key); }
int32_t joeItemList_activeKey(const JoeKeyRecord* key) { return joeComponent_defaultActiveKey(key); }

int32_t joeItemList_defaultHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  switch (message->code) {
    // Inserted and deleting need nothing here. A foreground change goes to every row before the
    // repaint. Any other message, Deleted included, falls to the component base.
    case kJoeMsgListInserted:
    case kJoeMsgListDeleting:
      return 0;
    case kJoeMsgForeground:
      for (int32_t i = 0; i < joeItemList_size(h); ++i) {
        joeComponent_setForeground(joeItemList_itemAt(h, i), static_cast<uint32_t>(message->args[0]));
      }
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgListItemChecked:
      joeComponent_requestRepaint(h);
      return 0;
    default:
      return joeComponent_baseHandler(message);
  }
}
#undef FIELD
