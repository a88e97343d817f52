// The toolkit's numbers: error codes, event ids, component kinds, key codes
// and key-record types, the base message codes and the module rows. Every
// other file names these constants; none spells a number of its own.
//
// Key-record types and key codes are the VM's key kinds and key numbers
// (the glue ties them to the VM's own constants at compile time), so a key
// travels from the VM's key queue to a component unchanged.
#pragma once

#include <cstdint>

// Toolkit errors: every one ends the VM (service slot 0).
enum : int32_t {
  kJoeErrorItem = 2,          // a list item that an operation needs could not be made
  kJoeErrorArgument = 3,      // out of range, negative size, null where data is required
  kJoeErrorHandle = 4,        // 0 or -1 as a handle, or a record of another class
  kJoeErrorState = 5,         // a call in a state that forbids it
  kJoeErrorLock = 7,          // a handle that could not be locked
  kJoeErrorUnsupported = -1,  // an operation the component does not support
};

// "No handle" in every handle field and result.
inline constexpr int32_t kJoeNoHandle = -1;

// Toolkit event ids (the event's code word).
enum : int32_t {
  kJoeEventRepaint = 0x10000,      // a shown component needs painting
  kJoeEventEditEnded = 0x10002,    // editing of a text component or date field ended
  kJoeEventCall = 0x10004,         // deferred call: run the handler on the Java event thread
  kJoeEventChanged = 0x10005,      // the native editor changed the content
  kJoeEventActivated = 0x10006,    // the component became active
  kJoeEventDeactivated = 0x10007,  // the component stopped being active
};

// Component kinds, posted with every event.
enum : int32_t {
  kJoeKindButton = 1,
  kJoeKindTicker = 4,
  kJoeKindLabel = 5,
  kJoeKindTitle = 6,
  kJoeKindTextBox = 8,
  kJoeKindGauge = 9,
  kJoeKindDateField = 10,
  kJoeKindPopupList = 11,
  kJoeKindCommandMenu = 12,
  kJoeKindPermissionDialog = 13,
  kJoeKindPopupWindow = 15,
  kJoeKindAlert = 20,
};

// Key-record types: the VM's key kinds.
enum : int32_t {
  kJoeKeyPressed = 0,
  kJoeKeyReleased = 1,
  kJoeKeyRepeated = 2,
  kJoeKeyClicked = 3,  // posted just before every release
};

// Key codes: the VM's key numbers (digits 0-9 are their own codes).
enum : int32_t {
  kJoeKey0 = 0,
  kJoeKey9 = 9,
  kJoeKeyStar = 10,
  kJoeKeyPound = 11,
  kJoeKeyLeft = 16,
  kJoeKeyUp = 17,
  kJoeKeyRight = 18,
  kJoeKeyDown = 19,
  kJoeKeySelect = 20,
  kJoeKeySoft1 = 21,
  kJoeKeySoft2 = 22,
  kJoeKeySoft3 = 23,
};

// Results of a key filter.
enum : int32_t {
  kJoeFilterConsumed = 1,
  kJoeFilterActivate = 2,
};

// Component states: below kJoeStateActive keys go to the key filter.
enum : int32_t {
  kJoeStateDisabled = 0,
  kJoeStateNormal = 1,
  kJoeStateFocused = 2,
  kJoeStateActive = 3,
};

// Base message codes: the handler slot that answers each. Codes from
// kJoeMsgClassFirst up belong to the component's class.
enum : int32_t {
  kJoeMsgLocation = 0,
  kJoeMsgSize = 1,
  kJoeMsgForeground = 2,
  kJoeMsgBackground = 3,
  kJoeMsgVisible = 4,
  kJoeMsgState = 5,
  kJoeMsgFont = 6,
  kJoeMsgHAlign = 7,
  kJoeMsgVAlign = 8,
  kJoeMsgHOverflow = 9,
  kJoeMsgVOverflow = 10,
  kJoeMsgPreferredSize = 11,
  kJoeMsgMinimumSize = 12,
  kJoeMsgShow = 13,
  kJoeMsgPaint = 14,
  kJoeMsgHide = 15,
  kJoeMsgActivateOnFocus = 16,
  kJoeMsgPreferredWidthFor = 17,
  kJoeMsgPreferredHeightFor = 18,
  kJoeMsgPaintHidden = 19,
  kJoeMsgPreferredWidth = 20,
  kJoeMsgPreferredHeight = 21,
  kJoeMsgMinimumWidth = 22,
  kJoeMsgMinimumHeight = 23,
  kJoeMsgBoxFlag = 24,
  kJoeMsgInputModeChanged = 25,
  kJoeMsgInputModeApplied = 26,
  kJoeMsgClassFirst = 27,
};

// Alignments of text blocks and of a component's content.
enum : int32_t {
  kJoeAlignCentre = 0,
  kJoeAlignLeft = 1,   // left or top
  kJoeAlignRight = 2,  // right or bottom
};

// The graphics context's stroke styles.
enum : uint32_t {
  kJoeStrokeSolid = 0,
};

// Glyph bitmap codes, one byte a pixel; any other value is transparent.
enum : uint8_t {
  kJoeGlyphBlack = 1,      // 0xFF000000
  kJoeGlyphWhite = 2,      // 0xFFFFFFFF
  kJoeGlyphLightGrey = 3,  // 0xFFC0C0C0
  kJoeGlyphDarkGrey = 4,   // 0xFF808080
  kJoeGlyphCurrent = 255,  // the context's colour, made opaque
};
inline constexpr int32_t kJoeGlyph9Size = 9;
inline constexpr int32_t kJoeGlyph5x3Columns = 5;
inline constexpr int32_t kJoeGlyph5x3Rows = 3;

// Handle vectors: the first capacity, and the capacity growth stops at.
inline constexpr int32_t kJoeVectorFirstCapacity = 8;
inline constexpr int32_t kJoeVectorCapacityLimit = 0x20000000;

// Words of the screen information; the ninth is kept for the widgets
// (their number of soft keys, 0 for none).
inline constexpr int32_t kJoeScreenInfoWords = 9;
inline constexpr int32_t kJoeScreenInfoSurface = 0;
inline constexpr int32_t kJoeScreenInfoKept = 8;

// A container's own message codes, sent to its class handler.
enum : int32_t {
  kJoeMsgContainerInserted = 27,  // index
  kJoeMsgContainerRemoving = 28,  // index
  kJoeMsgContainerRemoved = 29,   // index
  kJoeMsgContainerFocus = 30,     // new index, old index
};

// The date field: its message codes and slot count, its modes and lines,
// the capacity of its two display texts and its margins.
enum : int32_t {
  kJoeMsgDateFieldCreated = 27,    // owner value
  kJoeMsgDateFieldDestroyed = 28,  //
  kJoeMsgDateFieldValue = 29,      // year, month << 24 | day << 16 | hour << 8 | minute, 1; or 0, 0, 0
  kJoeMsgDateFieldMode = 30,       // new, old
  kJoeMsgDateFieldLine = 31,       // new, old
  kJoeMsgDateFieldLabel = 32,      // label string
  kJoeDateFieldSlots = 33,
};
enum : int32_t {
  kJoeDateModeDate = 1,
  kJoeDateModeTime = 2,
  kJoeDateModeBoth = 3,
  kJoeDateLineDate = 1,
  kJoeDateLineTime = 2,
};
inline constexpr int32_t kJoeDateTextCapacity = 64;
inline constexpr int32_t kJoeDateFieldMargin = 2;
inline constexpr uint8_t kJoeDateUnset = 255;  // month, day, hour and minute before a value
// The date editor's answer after "save": year, month << 24 | day << 16 | hour << 8 | minute.
inline constexpr int32_t kJoeEventDateSaved = 0x10008;
// The date editor's font request, its years, its colours and soft-key arrow bits.
inline constexpr int32_t kJoeDateEditorFontFace = 12;
inline constexpr int32_t kJoeDateEditorFontStyle = 32;
inline constexpr int32_t kJoeDateFirstYear = 1;
inline constexpr int32_t kJoeDateLastYear = 9999;
inline constexpr uint32_t kJoeDateEditorPaper = 0xFFFFFFFF;
inline constexpr uint32_t kJoeDateEditorInk = 0;
inline constexpr uint32_t kJoeDateEditorFocus = 0x88888888;
enum : int32_t {
  kJoeArrowUp = 1,
  kJoeArrowDown = 2,
  kJoeArrowRight = 4,
  kJoeArrowLeft = 8,
};
static_assert((kJoeArrowUp | kJoeArrowDown | kJoeArrowRight) == 7 &&
              (kJoeArrowUp | kJoeArrowDown | kJoeArrowLeft) == 11);
// Kinds of a style entry {kind, ARGB}: its own colour, or the component's.
enum : int32_t {
  kJoeStyleColour = 1,
  kJoeStyleForeground = 2,
  kJoeStyleBackground = 3,
};
// Outline modes of a focused line, and the dotted stroke that draws one.
enum : int32_t {
  kJoeOutlineDotted = 1,
  kJoeOutlineSolid = 2,
  kJoeOutlineNone = 3,
};
inline constexpr uint32_t kJoeStrokeDotted = 1;

// Bit of state word 1 set once the platform part (the native editors) has
// started.
inline constexpr uint32_t kJoePlatformStarted = 0x10000000;

// The module rows, in start order: X(row, mask1, mask2, name). Bits 0x200
// and 0x400 of word 2 belong to no module.
#define JOE_MODULE_ROWS(X)               \
  X(0, 0, 0x1, ErrorExit)                \
  X(1, 0, 0x2, Memory)                   \
  X(2, 0, 0x4, String)                   \
  X(3, 0, 0x8, Event)                    \
  X(4, 0, 0x10, TextLayout)              \
  X(5, 0, 0x20, Image)                   \
  X(6, 0, 0x40, Service)                 \
  X(7, 0, 0x80, Drawing)                 \
  X(8, 0, 0x100, Softkey)                \
  X(9, 0, 0x800, Component)              \
  X(10, 0, 0x1000, Button)               \
  X(11, 0, 0x2000, TextComponent)        \
  X(12, 0, 0x4000, ListElement)          \
  X(13, 0, 0x8000, List)                 \
  X(14, 0, 0x10000, ListBox)             \
  X(15, 0, 0x20000, CheckBox)            \
  X(16, 0, 0x40000, RadioButton)         \
  X(17, 0, 0x80000, Ticker)              \
  X(18, 0, 0x100000, Label)              \
  X(19, 0, 0x200000, Title)              \
  X(20, 0, 0x400000, ImplicitList)       \
  X(21, 0, 0x800000, TextBox)            \
  X(22, 0, 0x1000000, Gauge)             \
  X(23, 0, 0x2000000, DateField)         \
  X(24, 0, 0x4000000, CommandMenu)       \
  X(25, 0, 0x8000000, PopupList)         \
  X(26, 0, 0x10000000, PermissionDialog) \
  X(27, 0, 0x20000000, PopupWindow)      \
  X(28, 0, 0x40000000, Container)        \
  X(29, 0x8, 0, Alert)

enum : int32_t {
#define JOE_ROW_INDEX(row, mask1, mask2, name) kJoeRow##name = row,
  JOE_MODULE_ROWS(JOE_ROW_INDEX)
#undef JOE_ROW_INDEX
      kJoeModuleRows
};
static_assert(kJoeModuleRows == 30);

// The masks of a started toolkit.
#define JOE_ROW_MASK1(row, mask1, mask2, name) | (mask1)
#define JOE_ROW_MASK2(row, mask1, mask2, name) | (mask2)
inline constexpr uint32_t kJoeAllMask1 = 0u JOE_MODULE_ROWS(JOE_ROW_MASK1);
inline constexpr uint32_t kJoeAllMask2 = 0u JOE_MODULE_ROWS(JOE_ROW_MASK2);
#undef JOE_ROW_MASK1
#undef JOE_ROW_MASK2
static_assert(kJoeAllMask1 == 0x8 && kJoeAllMask2 == 0x7FFFF9FF);
