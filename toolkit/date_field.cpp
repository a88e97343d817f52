// Date fields (see date_field.h).
#include "toolkit/date_field.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/date_editor.h"
#include "toolkit/drawing.h"
#include "toolkit/event.h"
#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/rect.h"
#include "toolkit/service.h"
#include "toolkit/string.h"

namespace {

// A look entry: a kind of kJoeLookForeground or kJoeLookBackground takes that colour from the
// component, and any other kind uses argb as it stands (see resolve).
struct StyleEntry {
  int32_t kind;
  uint32_t argb;
};

// The class record that every date field shares, allocated once by joeDateField_moduleInit. It
// holds the message slots that dispatch reads, the two handler words that the per-field
// trampolines call through, and the paint style.
struct DateFieldClass {
  uint32_t slots[kJoeDateFieldSlots];
  uint32_t activeKeyHandler;
  uint32_t pointerHandler;
  StyleEntry frameLow;   // states below 2
  StyleEntry frameHigh;  // states 2 and above
  // kJoeOutlineNone skips the focus outline, kJoeOutlineSolid draws it solid, and any other mode
  // draws it dotted.
  int32_t outlineMode;
  int32_t outlineChoice;  // 1 its colour, 2 the foreground, else the highlight text colour
  uint32_t outlineColour;
  StyleEntry highlightText;
  StyleEntry highlightFill;
};
// The two handler words sit straight after the slot array, with no padding between them.
static_assert(offsetof(DateFieldClass, activeKeyHandler) == kJoeDateFieldSlots * 4);
static_assert(sizeof(StyleEntry) == 8 && sizeof(DateFieldClass) % 4 == 0);

constexpr int32_t kOutlineOwnColour = 1, kOutlineForeground = 2;

// Null until joeDateField_moduleInit succeeds, and null again after moduleFin. cls() dereferences
// it without a check, so every path through cls() needs the module initialised.
VS_VMBSS(VmPtr<DateFieldClass>) gClass;
DateFieldClass& cls() { return *gClass.get(); }

// The word of the module's init function serves as the class tag. create stores it in subclassTag,
// and every locked field access below passes it back.
uint32_t fieldTag() { return joeWord_fromFunction(&joeDateField_moduleInit); }

// The byte offset of a record member: the field id that fieldInt, setFieldInt and valuePart take.
#define FIELD(name) static_cast<int32_t>(offsetof(JoeDateFieldRecord, name))

// Reads an int member lying past the component base, checked against this class's tag.
int32_t fieldInt(int32_t h, int32_t field) {
  return joeObject_getInt(h, kJoeComponentBaseBytes, fieldTag(), field);
}
void setFieldInt(int32_t h, int32_t field, int32_t value) {
  joeObject_setInt(h, kJoeComponentBaseBytes, fieldTag(), field, value);
}
// A part of the value: error 5 while none is set.
int32_t valuePart(int32_t h, int32_t field) {
  // Locked directly rather than through fieldInt, so the set flag and the part are read under one
  // lock.
  const auto* r =
      static_cast<const JoeDateFieldRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, fieldTag()));
  const int32_t set = r->valueSet;
  // Year is the only int part. Month, day, hour and minute are single bytes read at their offset,
  // so this must only be given those five field ids.
  const int32_t value = field == FIELD(year) ? r->year : reinterpret_cast<const uint8_t*>(r)[field];
  // The handle is unlocked before the error is raised, so a missing value never leaves it locked.
  joeHandle_unlock(h);
  if (set == 0) joeError_raise(kJoeErrorState);
  return value;
}

int32_t dispatch(const JoeMessage* message) {
  // Routes each message to the handler in its class slot; every slot starts as
  // joeDateField_defaultHandler.
  return joeClass_dispatch(cls().slots, kJoeDateFieldSlots, message);
}
// Every field calls the class's functions, so the editor can take them over.
int32_t classActiveKey(const JoeKeyRecord* key) {
  // The class word is read on every key, so a handler installed later by
  // joeDateField_setActiveKeyHandler, or by the editor, also reaches fields created earlier.
  return joeWord_toFunction<JoeKeyHandler>(cls().activeKeyHandler)(key);
}
int32_t classPointer(const JoePointerRecord* pointer) {
  return joeWord_toFunction<JoePointerHandler>(cls().pointerHandler)(pointer);
}
// The default pointer handler: it takes no pointer input and returns 0.
int32_t noPointer(const JoePointerRecord*) { return 0; }

// Mode both shows both lines, so each test excludes only the other single mode.
bool showsDate(int32_t mode) { return mode != kJoeDateModeTime; }
bool showsTime(int32_t mode) { return mode != kJoeDateModeDate; }

int32_t textWidth(int32_t font, int32_t string) {
  const int32_t length = joeString_length(string);
  const uint16_t* chars = joeString_lockChars(string);
  const int32_t width = joeFont_getCharsWidth(font, chars, length);
  joeString_unlockChars(string);
  return width;
}

// The minimum size is one 'W' wide and all shown lines high, plus margins. The preferred size is
// the widest shown text plus the side margins. Example: mode both, font height 12 and margins of 2
// give a height of 2 * 12 + 2 + 2 = 28.
void relayout(int32_t h) {
  int32_t m[4];  // top, left, right, bottom
  joeComponent_getMargins(h, m);
  const int32_t font = joeComponent_getFont(h);
  const int32_t mode = fieldInt(h, FIELD(mode));
  const int32_t lines = (showsDate(mode) ? 1 : 0) + (showsTime(mode) ? 1 : 0);
  const int32_t height = lines * joeFont_getHeight(font) + m[0] + m[3];
  const uint16_t w = 'W';
  joeComponent_setMinimumSize(h, joeFont_getCharsWidth(font, &w, 1) + m[1] + m[2], height);
  int32_t widest = 0;
  if (showsDate(mode)) widest = textWidth(font, fieldInt(h, FIELD(dateText)));
  if (showsTime(mode)) {
    const int32_t time = textWidth(font, fieldInt(h, FIELD(timeText)));
    if (time > widest) widest = time;
  }
  joeComponent_setPreferredSize(h, widest + m[1] + m[2], height);
}

// Both buffers are refilled whatever the mode, so a later mode change shows current text without
// reformatting.
void formatTexts(int32_t h) {
  JoeDateEditor_formatText(h, kJoeDateLineDate, fieldInt(h, FIELD(dateText)));
  JoeDateEditor_formatText(h, kJoeDateLineTime, fieldInt(h, FIELD(timeText)));
}

// A colour whose alpha byte is zero is not drawn.
bool visibleColour(uint32_t argb) { return (argb >> 24) != 0; }
uint32_t resolve(const StyleEntry& entry, int32_t h) {
  if (entry.kind == kJoeLookForeground) return joeComponent_getForeground(h);
  if (entry.kind == kJoeLookBackground) return joeComponent_getBackground(h);
  return entry.argb;
}

void paint(int32_t h, int32_t g) {
  const int32_t x = joeComponent_getX(h), y = joeComponent_getY(h);
  const int32_t width = joeComponent_getWidth(h), height = joeComponent_getHeight(h);
  // An invisible or empty field draws nothing, not even the frame.
  if (joeComponent_getVisible(h) == 0 || width < 1 || height < 1) return;
  const DateFieldClass& c = cls();
  const bool focused = joeComponent_getState(h) >= kJoeStateFocused;
  const uint32_t savedColour = joeGraphics_getColor(g);
  // States from focused upward use frameHigh. By default frameLow has alpha 0 and frameHigh is
  // opaque black, so only a focused field shows a frame.
  const uint32_t frame = resolve(focused ? c.frameHigh : c.frameLow, h);
  if (visibleColour(frame)) {
    const int32_t outline[4] = {x, y, width - 1, height - 1};
    joeGraphics_setColor(g, frame);
    joeDraw_rect(g, outline);
  }
  // A field 2 pixels or less in either direction gets only the frame.
  if (width > 2 && height > 2) {
    const uint32_t background = joeComponent_getBackground(h);
    if (visibleColour(background)) {
      const int32_t inner[4] = {x + 1, y + 1, width - 2, height - 2};
      joeGraphics_setColor(g, background);
      joeDraw_fillRect(g, inner);
    }
    // The content rectangle comes from the component base record, locked under the component tag
    // rather than this class's tag.
    const auto* record = static_cast<const JoeComponentRecord*>(joeObject_lock(h, 0, joeComponent_tag()));
    int32_t area[4];
    joeComponent_getContentRect(record, area);
    joeHandle_unlock(h);
    int32_t savedClip[4];
    joeGraphics_getClip(g, savedClip);
    const int32_t savedFont = joeGraphics_getFont(g);
    // Text is clipped to the content area intersected with the current clip. The saved clip and
    // font are put back before the focus outline is drawn.
    const JoeRect clip = {area[0], area[1], area[2], area[3]};
    joeGfx_clipTo(g, &clip);
    const int32_t font = joeComponent_getFont(h);
    joeGraphics_setFont(g, font);
    const int32_t lineHeight = joeFont_getHeight(font);
    const int32_t mode = fieldInt(h, FIELD(mode));
    const int32_t focusedLine = fieldInt(h, FIELD(focusedLine));
    // Input mode 1 right-aligns each line against the right edge of the content area.
    const bool fromRight = joeComponent_getInputMode() == 1;
    int32_t top = area[1];
    // Stays at the content top when the focused line is not shown, so the outline then falls on
    // the first line.
    int32_t focusedTop = area[1];
    // Date comes before time, so in mode both the time line sits one line height below the date.
    for (int32_t line = kJoeDateLineDate; line <= kJoeDateLineTime; ++line) {
      if (!(line == kJoeDateLineDate ? showsDate(mode) : showsTime(mode))) continue;
      const int32_t text = fieldInt(h, line == kJoeDateLineDate ? FIELD(dateText) : FIELD(timeText));
      uint32_t colour = joeComponent_getForeground(h);
      // Only the focused line of a focused field gets the fill band and the highlight text colour;
      // the other line uses the foreground.
      if (focused && line == focusedLine) {
        focusedTop = top;
        const uint32_t fill = resolve(c.highlightFill, h);
        if (visibleColour(fill)) {
          const int32_t band[4] = {area[0], top, area[2], lineHeight};
          joeGraphics_setColor(g, fill);
          joeDraw_fillRect(g, band);
        }
        colour = resolve(c.highlightText, h);
      }
      joeGraphics_setColor(g, colour);
      const int32_t left = fromRight ? area[0] + area[2] - textWidth(font, text) : area[0];
      joeGfx_drawString(g, text, left, top);
      top += lineHeight;
    }
    joeGraphics_setFont(g, savedFont);
    joeGraphics_setClip(g, savedClip);
    // The outline is drawn under the restored clip, not the content clip, around the focused
    // line's band. The stroke style is put back afterwards.
    if (focused && c.outlineMode != kJoeOutlineNone) {
      // The default choice of 4 matches neither constant, so the outline then takes the highlight
      // text colour.
      const uint32_t outline = c.outlineChoice == kOutlineOwnColour    ? c.outlineColour
                               : c.outlineChoice == kOutlineForeground ? joeComponent_getForeground(h)
                                                                       : resolve(c.highlightText, h);
      if (visibleColour(outline)) {
        const uint32_t stroke = joeGraphics_getStrokeStyle(g);
        joeGraphics_setStrokeStyle(g, c.outlineMode == kJoeOutlineSolid ? kJoeStrokeSolid : kJoeStrokeDotted);
        joeGraphics_setColor(g, outline);
        const int32_t box[4] = {area[0], focusedTop, area[2] - 1, lineHeight - 1};
        joeDraw_rect(g, box);
        joeGraphics_setStrokeStyle(g, stroke);
      }
    }
  }
  // Only the colour is restored here; font, clip and stroke are each restored where they were
  // changed.
  joeGraphics_setColor(g, savedColour);
}

// Entering the focus follows the base. Leaving the active state while
// editing closes the editor and tells Java that editing ended; any other
// change asks for a repaint.
int32_t answerState(const JoeMessage* message) {
  // args[0] is the new state and args[1] the old one.
  const int32_t h = message->component;
  const int32_t now = message->args[0], before = message->args[1];
  // Only the step into focus from below goes to the base handler, with no repaint requested here.
  if (now == kJoeStateFocused && before < kJoeStateFocused) return joeComponent_baseHandler(message);
  // The editor is closed without its own notices, so the changed, deactivated and edit-ended
  // events are posted here, and then the editing flag is cleared.
  if (before >= kJoeStateActive && now < kJoeStateActive && fieldInt(h, FIELD(editing)) != 0) {
    JoeDateEditor_close(h, 0);
    joeEvent_postCode(h, kJoeEventChanged);
    joeEvent_postCode(h, kJoeEventDeactivated);
    joeEvent_postCode(h, kJoeEventEditEnded);
    setFieldInt(h, FIELD(editing), 0);
    return 0;
  }
  // Every other transition, including leaving the active state while not editing, only asks for a
  // repaint.
  joeComponent_requestRepaint(h);
  return 0;
}

// The deferred call's answer on the Java event thread: the field may have
// stopped editing since.
int32_t openEditor(const JoeEventRecord* record) {
  // Opening is skipped when editing was cleared between the post and this call, for example by
  // leaving the active state.
  if (fieldInt(record->component, FIELD(editing)) != 0) JoeDateEditor_open(record->component);
  return 0;
}

}  // namespace

int32_t joeDateField_isGregorian(int32_t year, int32_t month, int32_t day) {
  // 4 October 1582 (month 9) is the last Julian day, so 15 October is the first Gregorian one.
  constexpr int32_t kReformYear = 1582, kReformMonth = 9, kLastJulianDay = 4;
  // Earlier years are Julian and later years Gregorian; only 1582 looks at month and day.
  if (year != kReformYear) return year > kReformYear ? 1 : 0;
  if (month != kReformMonth) return month > kReformMonth ? 1 : 0;
  return day > kLastJulianDay ? 1 : 0;
}

int32_t joeDateField_daysInMonth(int32_t year, int32_t month) {
  constexpr int32_t kFebruary = 1;
  if (month == kFebruary) {
    // The test asks about the 15th of the month, so February 1582 counts as Julian, because month
    // 1 comes before 9. Under the Gregorian rule 1900 is not a leap year and 2000 is; under the
    // Julian rule every fourth year is, 1900 included.
    const bool leap = joeDateField_isGregorian(year, month, 15) != 0
                          ? (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0))
                          : year % 4 == 0;
    return leap ? 29 : 28;
  }
  // The other months follow the parity of the 1-based month, flipped from August on. March is m =
  // 3, (3 + 0) % 2 = 1, giving 31. August is m = 8, (8 + 1) % 2 = 1, giving 31. September is m =
  // 9, (9 + 1) % 2 = 0, giving 30.
  const int32_t m = month + 1;
  return 30 + (m + m / 8) % 2;
}

int32_t joeDateField_isValid(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  // The range checks come first, so daysInMonth is never asked about a month outside 0..11.
  if (month < 0 || month > 11 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return 0;
  if (day < 1 || day > joeDateField_daysInMonth(year, month)) return 0;
  // The days the reform skipped.
  if (year == 1582 && month == 9 && day >= 5 && day <= 14) return 0;
  return 1;
}

int32_t joeDateField_moduleInit(int32_t, const char* const*) {
  // A failed allocation makes init return -1 and leaves gClass null.
  auto* c = static_cast<DateFieldClass*>(joeMem_alloc(sizeof(DateFieldClass)));
  if (c == nullptr) return -1;
  // Every slot starts at the default handler; joeDateField_setHandler replaces single slots
  // afterwards.
  joeClass_fillSlots(c->slots, kJoeDateFieldSlots, &joeDateField_defaultHandler);
  c->activeKeyHandler = joeWord_fromFunction(&joeDateField_activeKey);
  c->pointerHandler = joeWord_fromFunction(&noPointer);
  c->frameLow = {kJoeLookLiteral, 0};
  c->frameHigh = {kJoeLookLiteral, 0xFF000000};
  c->outlineMode = kJoeOutlineDotted;
  c->outlineChoice = 4;
  c->outlineColour = 0;
  c->highlightText = {kJoeLookForeground, 0};
  c->highlightFill = {kJoeLookBackground, 0};
  gClass = c;
  return 0;
}

int32_t joeDateField_moduleFin() {
  // A second call finds gClass null and frees nothing.
  if (gClass) joeMem_free(gClass.get());
  gClass = nullptr;
  return 0;
}

int32_t joeDateField_create(uint32_t owner) {
  // The record comes first, then the two text buffers. Any failure frees what was already made and
  // returns kJoeNoHandle.
  const int32_t h = joeHandle_alloc(kJoeDateFieldBytes);
  if (h == kJoeNoHandle) return kJoeNoHandle;
  const int32_t dateText = joeString_createBuffer(kJoeDateTextCapacity);
  // When the date buffer fails, the time buffer is not attempted, so the single test below covers
  // both failures.
  const int32_t timeText =
      dateText == kJoeNoHandle ? kJoeNoHandle : joeString_createBuffer(kJoeDateTextCapacity);
  if (timeText == kJoeNoHandle) {
    if (dateText != kJoeNoHandle) joeString_destroy(dateText);
    joeHandle_free(h);
    return kJoeNoHandle;
  }
  auto* record = static_cast<JoeDateFieldRecord*>(joeHandle_lock(h));
  // The component is wired to the class trampolines rather than to the class's current handlers,
  // so later handler changes still reach this field.
  joeComponent_initDefault(h, &record->base, &dispatch, &classActiveKey, &classPointer, owner,
                           kJoeKindDateField);
  record->subclassTag = fieldTag();
  // With no value set, year is 0 and the byte parts hold kJoeDateUnset until setValue.
  record->valueSet = 0;
  record->year = 0;
  record->month = record->day = record->hour = record->minute = kJoeDateUnset;
  record->mode = kJoeDateModeDate;
  record->editing = 0;
  record->focusedLine = kJoeDateLineDate;
  record->dateText = dateText;
  record->timeText = timeText;
  record->label = kJoeNoHandle;
  joeHandle_unlock(h);
  joeComponent_setActivateOnFocusSilent(h, 1);
  joeComponent_setMargins(h, kJoeDateFieldMargin, kJoeDateFieldMargin, kJoeDateFieldMargin,
                          kJoeDateFieldMargin);
  joeComponent_send(h, kJoeMsgDateFieldCreated, static_cast<int32_t>(owner));
  // The texts are formatted before relayout, so the first preferred width measures the placeholder
  // texts.
  formatTexts(h);
  relayout(h);
  return h;
}

void joeDateField_destroy(int32_t h) {
  // The editor is closed silently, and only when it is open over this field; the flag alone is not
  // enough, because one editor serves every field.
  if (fieldInt(h, FIELD(editing)) != 0 && JoeDateEditor_component() == h) JoeDateEditor_close(h, 0);
  joeComponent_send(h, kJoeMsgDateFieldDestroyed);
  auto* record = static_cast<JoeDateFieldRecord*>(joeHandle_lock(h));
  // The base is detached before the strings are freed, and the tag is cleared and the base
  // unlinked while the record is still locked; the handle is freed last.
  joeComponent_detach(h, &record->base);
  joeString_destroy(record->dateText);
  joeString_destroy(record->timeText);
  if (record->label != kJoeNoHandle) joeString_destroy(record->label);
  // With the tag cleared, the record no longer carries fieldTag.
  record->subclassTag = 0;
  joeComponent_unlink(&record->base);
  joeHandle_unlock(h);
  joeHandle_free(h);
}

void joeDateField_setValue(int32_t h, int32_t year, int32_t month, int32_t day, int32_t hour,
                           int32_t minute) {
  auto* r = static_cast<JoeDateFieldRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, fieldTag()));
  // The stored bytes are compared against the ints passed, so a month above 255 or below 0 never
  // counts as the same value.
  const bool same = r->valueSet != 0 && r->year == year && r->month == month && r->day == day &&
                    r->hour == hour && r->minute == minute;
  joeHandle_unlock(h);
  // A repeat of the stored value returns before validation and sends nothing.
  if (same) return;
  // Validation happens with the handle unlocked, so the raised error leaves no lock behind.
  if (joeDateField_isValid(year, month, day, hour, minute) == 0) joeError_raise(kJoeErrorArgument);
  r = static_cast<JoeDateFieldRecord*>(joeObject_lock(h, kJoeComponentBaseBytes, fieldTag()));
  r->year = year;
  r->month = static_cast<uint8_t>(month);
  r->day = static_cast<uint8_t>(day);
  r->hour = static_cast<uint8_t>(hour);
  r->minute = static_cast<uint8_t>(minute);
  r->valueSet = 1;
  joeHandle_unlock(h);
  // The message packs the parts into one word: month 11, day 31, hour 23 and minute 59 give
  // 0x0B1F173B. The trailing 1 marks a set value, where clearValue sends 0.
  joeComponent_send(h, kJoeMsgDateFieldValue, year, month << 24 | day << 16 | hour << 8 | minute, 1);
}

void joeDateField_clearValue(int32_t h) {
  // Clearing a field with no value sends nothing.
  if (fieldInt(h, FIELD(valueSet)) == 0) return;
  setFieldInt(h, FIELD(valueSet), 0);
  // The old parts stay in the record; the cleared flag alone makes the getters raise.
  joeComponent_send(h, kJoeMsgDateFieldValue, 0, 0, 0);
}

int32_t joeDateField_isSet(int32_t h) { return fieldInt(h, FIELD(valueSet)); }
int32_t joeDateField_getYear(int32_t h) { return valuePart(h, FIELD(year)); }
int32_t joeDateField_getMonth(int32_t h) { return valuePart(h, FIELD(month)); }
int32_t joeDateField_getDay(int32_t h) { return valuePart(h, FIELD(day)); }
int32_t joeDateField_getHour(int32_t h) { return valuePart(h, FIELD(hour)); }
int32_t joeDateField_getMinute(int32_t h) { return valuePart(h, FIELD(minute)); }

void joeDateField_setMode(int32_t h, int32_t mode) {
  if (mode < kJoeDateModeDate || mode > kJoeDateModeBoth) joeError_raise(kJoeErrorArgument);
  const int32_t old = fieldInt(h, FIELD(mode));
  if (mode == old) return;
  setFieldInt(h, FIELD(mode), mode);
  joeComponent_send(h, kJoeMsgDateFieldMode, mode, old);
  // Passing the mode as the line works because the date and time modes carry the numbers of their
  // lines, 1 and 2. Mode both keeps the current line.
  if (mode != kJoeDateModeBoth) joeDateField_setFocusedLine(h, mode);
}
int32_t joeDateField_getMode(int32_t h) { return fieldInt(h, FIELD(mode)); }

void joeDateField_setFocusedLine(int32_t h, int32_t line) {
  if (line != kJoeDateLineDate && line != kJoeDateLineTime) joeError_raise(kJoeErrorArgument);
  const int32_t old = fieldInt(h, FIELD(focusedLine));
  if (line == old) return;
  setFieldInt(h, FIELD(focusedLine), line);
  joeComponent_send(h, kJoeMsgDateFieldLine, line, old);
}
int32_t joeDateField_getFocusedLine(int32_t h) { return fieldInt(h, FIELD(focusedLine)); }
int32_t joeDateField_isEditing(int32_t h) { return fieldInt(h, FIELD(editing)); }
// Any non-zero on is stored as 1.
void joeDateField_setEditing(int32_t h, int32_t on) { setFieldInt(h, FIELD(editing), on != 0 ? 1 : 0); }

int32_t joeDateField_setLabel(int32_t h, const uint16_t* chars, int32_t length) {
  // A foreign handle raises here, before a string exists that would then be lost.
  fieldInt(h, FIELD(label));  // the class check, before anything is made
  int32_t label = kJoeNoHandle;
  if (chars != nullptr && length > 0) {
    label = joeString_fromChars(chars, length);
    // Returns -1 with the old label still in place.
    if (label == kJoeNoHandle) return -1;
  }
  const int32_t old = fieldInt(h, FIELD(label));
  setFieldInt(h, FIELD(label), label);
  // The message carries the new label handle, and the old one is destroyed only after the switch.
  joeComponent_send(h, kJoeMsgDateFieldLabel, label);
  if (old != kJoeNoHandle) joeString_destroy(old);
  return 0;
}
int32_t joeDateField_getLabel(int32_t h) { return fieldInt(h, FIELD(label)); }

int32_t joeDateField_getText(int32_t h, int32_t line) {
  if (line != kJoeDateLineDate && line != kJoeDateLineTime) joeError_raise(kJoeErrorArgument);
  return fieldInt(h, line == kJoeDateLineDate ? FIELD(dateText) : FIELD(timeText));
}

void joeDateField_setActiveKeyHandler(JoeKeyHandler handler) {
  // Null puts the default handler back.
  cls().activeKeyHandler = joeWord_fromFunction(handler != nullptr ? handler : &joeDateField_activeKey);
}

void joeDateField_setHandler(int32_t slot, JoeClassHandler handler) {
  if (slot < 0 || slot >= kJoeDateFieldSlots || handler == nullptr) joeError_raise(kJoeErrorArgument);
  cls().slots[slot] = joeWord_fromFunction(handler);
}

int32_t joeDateField_defaultHandler(const JoeMessage* message) {
  const int32_t h = message->component;
  switch (message->code) {
    case kJoeMsgState:
      return answerState(message);
    case kJoeMsgFont:
      // A font change alters the line height and the text widths, so the sizes are recomputed.
      relayout(h);
      return 0;
    case kJoeMsgPaint:
      paint(h, message->args[0]);
      return 0;
    // These notices need no default action.
    case kJoeMsgDateFieldCreated:
    case kJoeMsgDateFieldDestroyed:
    case kJoeMsgDateFieldLabel:
      return 0;
    case kJoeMsgDateFieldValue:
      // The texts change with the value, so the size and the paint follow.
      formatTexts(h);
      relayout(h);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgDateFieldMode:
      relayout(h);
      joeComponent_requestRepaint(h);
      return 0;
    case kJoeMsgDateFieldLine:
      joeComponent_requestRepaint(h);
      return 0;
    default:
      return joeComponent_baseHandler(message);
  }
}

int32_t joeDateField_activeKey(const JoeKeyRecord* key) {
  const int32_t h = key->component;
  // Up and down move between the lines only in mode both and only on a click or a repeat; every
  // other combination falls through.
  if ((key->code == kJoeKeyUp || key->code == kJoeKeyDown) &&
      (key->type == kJoeKeyRepeated || key->type == kJoeKeyClicked) &&
      fieldInt(h, FIELD(mode)) == kJoeDateModeBoth) {
    const int32_t line = fieldInt(h, FIELD(focusedLine));
    // Up on the date line or down on the time line is left unhandled, returning 0.
    if (key->code == kJoeKeyUp && line == kJoeDateLineTime) {
      joeDateField_setFocusedLine(h, kJoeDateLineDate);
      return 1;
    }
    if (key->code == kJoeKeyDown && line == kJoeDateLineDate) {
      joeDateField_setFocusedLine(h, kJoeDateLineTime);
      return 1;
    }
  }
  // A second start raises. Otherwise the flag is set first, so openEditor finds it, and then the
  // activated event and the deferred open are posted.
  if (key->code == kJoeKeySelect && key->type == kJoeKeyClicked) {
    if (fieldInt(h, FIELD(editing)) != 0) joeError_raise(kJoeErrorState);
    setFieldInt(h, FIELD(editing), 1);
    joeEvent_postCode(h, kJoeEventActivated);
    joeEvent_postCall(&openEditor, h);
  }
  // A handled select also returns 0.
  return 0;
}

#undef FIELD
