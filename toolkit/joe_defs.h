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
  // A widget's value changed: the native text editor wrote its text back,
  // select changed a list row (index, new state, old state), a button was
  // pressed or released, a gauge's value changed, the date editor saved
  // (year, month << 24 | day << 16 | hour << 8 | minute).
  kJoeEventValueChanged = 0x10008,
  // Closed without a choice (the menu's close row or cancel soft key); the
  // permission dialog's exclusive answer (index, 0).
  kJoeEventClosed = 0x10009,
  kJoeEventCancelled = 0x1000A,  // the permission dialog's Cancel
};

// Component kinds, posted with every event.
enum : int32_t {
  kJoeKindButton = 1,
  kJoeKindCheckBox = 2,
  kJoeKindRadioButton = 3,
  kJoeKindTicker = 4,
  kJoeKindLabel = 5,
  kJoeKindTitle = 6,
  kJoeKindImplicitList = 7,
  kJoeKindTextBox = 8,
  kJoeKindGauge = 9,
  kJoeKindDateField = 10,
  kJoeKindPopupList = 11,
  kJoeKindCommandMenu = 12,
  kJoeKindPermissionDialog = 13,
  kJoeKindListElement = 14,
  kJoeKindPopupWindow = 15,
  kJoeKindBody = 16,  // a Form's body: a plain container of the item peers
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

// Results of a component's key entry: whether the key was used.
enum : int32_t {
  kJoeKeyIgnored = 0,
  kJoeKeyConsumed = 1,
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

// The toolkit's input modes: keys, or the pointer (text right-aligned).
enum : int32_t {
  kJoeInputModeKeys = 0,
  kJoeInputModePointer = 1,
};

// The module defaults' indexes: the colours of MIDP's colour specifiers.
enum : int32_t {
  kJoeDefaultBackground = 0,
  kJoeDefaultForeground = 1,
  kJoeDefaultHighlightedBackground = 2,
  kJoeDefaultHighlightedForeground = 3,
  kJoeDefaultBorder = 4,
  kJoeDefaultHighlightedBorder = 5,
};

// A boolean word of a record or a message: flags, visibility.
enum : int32_t {
  kJoeOff = 0,
  kJoeOn = 1,
};

// Owner values: the word each Java peer passes to its component's create,
// naming the screen or item that owns it. 261 (the permission dialog's
// choice lists) and 273 (its title) are the dialog's own children.
enum : int32_t {
  kJoeOwnerCommandMenu = 257,
  kJoeOwnerPopup = 258,
  kJoeOwnerTicker = 259,
  kJoeOwnerTitle = 260,
  kJoeOwnerDialogList = 261,
  kJoeOwnerLabel = 262,
  kJoeOwnerAlert = 263,
  kJoeOwnerTextBox = 264,
  kJoeOwnerList = 265,
  kJoeOwnerFormBody = 266,
  kJoeOwnerStringItem = 267,
  kJoeOwnerImageItem = 268,
  kJoeOwnerSpacer = 269,
  kJoeOwnerCustomItem = 270,
  kJoeOwnerTextField = 271,
  kJoeOwnerDateField = 272,
  kJoeOwnerDialogTitle = 273,
  kJoeOwnerChoiceGroup = 274,
  kJoeOwnerGauge = 275,
  kJoeOwnerPermissionDialog = 276,
  kJoeOwnerAlertIndicator = 277,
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
  kJoeStrokeDotted = 1,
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

// Text components: their class's message codes (sent with (new, old)
// unless said), constraints, capital modes and the editor's limit.
enum : int32_t {
  kJoeMsgTextContent = 27,  // content handle
  kJoeMsgTextMaxSize = 28,
  kJoeMsgTextConstraint = 29,
  kJoeMsgTextInputModeText = 30,  // new handle, old handle
  kJoeMsgTextEditable = 31,
  kJoeMsgTextPassword = 32,
  kJoeMsgTextSensitive = 33,
  kJoeMsgTextPredictive = 34,
  kJoeMsgTextCapitalMode = 35,
  kJoeMsgTextLineBreak = 36,
  kJoeMsgTextTitle = 37,  // new handle, old handle
  kJoeMsgTextInputModeFlag = 38,
};
enum : int32_t {
  kJoeConstraintAny = 0,
  kJoeConstraintEmail = 1,
  kJoeConstraintNumeric = 2,
  kJoeConstraintPhone = 3,
  kJoeConstraintUrl = 4,
  kJoeConstraintDecimal = 5,
  kJoeConstraintLimit = 6,
};
enum : int32_t {
  kJoeCapitalNone = 0,
  kJoeCapitalWord = 1,      // each word's first letter
  kJoeCapitalSentence = 2,  // each sentence's first letter
  kJoeCapitalModeLimit = 3,
};
inline constexpr int32_t kJoeTextNoMaximum = -1;
inline constexpr int32_t kJoeTextEditorLimit = 512;  // characters an editor holds
// The text box's own message codes and its slot count.
enum : int32_t {
  kJoeMsgTextBoxCreated = 39,  // owner value
  kJoeMsgTextBoxDestroyed = 40,
  kJoeMsgTextBoxRequest42 = 42,
  kJoeMsgTextBoxLines = 43,  // lines: answered by the default handler, past the slots
  kJoeTextBoxSlots = 43,
};
// A list element's own message codes, sent to its class handler.
enum : int32_t {
  kJoeMsgElementCreated = 27,
  kJoeMsgElementDestroying = 28,
  kJoeMsgElementIndex = 29,    // new, old
  kJoeMsgElementText = 30,     // string
  kJoeMsgElementImage = 31,    // new, old; image of kind 0
  kJoeMsgElementSurface = 32,  // new, old; image of kind 1 (an off-screen surface)
  kJoeMsgElementChecked = 33,  // new, old
  kJoeMsgElementFit = 34,      // new, old
  kJoeMsgElementRows = 35,     // rows
  kJoeElementSlots = 36,
};

// An item list's own message codes; 29 to 33 are its items' changes
// (index first), 37 and 38 belong to the selection list on it, 39 and 40
// to the widgets on that.
enum : int32_t {
  kJoeMsgListInserted = 27,     // index
  kJoeMsgListDeleting = 28,     // index
  kJoeMsgListItemText = 29,     // index, string
  kJoeMsgListItemImage = 30,    // index, new, old
  kJoeMsgListItemSurface = 31,  // index, new, old
  kJoeMsgListItemFont = 32,     // index, new, old
  kJoeMsgListItemChecked = 33,  // index, new, old
  kJoeMsgListFit = 34,          // new, old
  kJoeMsgListDeleted = 35,      // index
  kJoeMsgListText = 36,         // string
  kJoeMsgListSelection = 37,    // new, old
  kJoeMsgListRowHeight = 38,    // rows
  kJoeMsgListCreated = 39,      // owner value
  kJoeMsgListDestroying = 40,
  kJoeListWidgetSlots = 41,
};

// The pop-up list's own messages (after the item list's 27 to 36) and its
// slot count.
enum : int32_t {
  kJoeMsgPopupCreated = 37,  // owner value
  kJoeMsgPopupDestroying = 38,
  kJoePopupSlots = 39,
};

// The permission dialog: its types, the interaction modes (bits of a set),
// its own messages and slot count, and the pixels a key scrolls it by.
enum : int32_t {
  kJoeDialogChoice = 0,     // the choice list shown
  kJoeDialogMessage = 1,    // message only
  kJoeDialogExclusive = 2,  // the two-row exclusive list shown
};
enum : int32_t {
  kJoeModeBlanket = 1,
  kJoeModeSession = 2,
  kJoeModeOneshot = 4,
  kJoeModeNever = 8,
};
enum : int32_t {
  kJoeMsgDialogCreated = 27,  // owner value
  kJoeMsgDialogDestroying = 28,
  kJoeMsgDialogPermission = 29,  // new, old
  kJoeMsgDialogMessage = 30,
  kJoeMsgDialogQuiet31 = 31,  // sent by nothing; answered 0
  kJoeMsgDialogQuiet32 = 32,
  kJoeMsgDialogOk = 33,
  kJoeMsgDialogChoice1 = 34,
  kJoeMsgDialogRelabel = 35,
  kJoeMsgDialogChoice2To4 = 42,
  kJoeMsgDialogChoice5 = 43,
  kJoeMsgDialogChoice6 = 44,
  kJoeMsgDialogTitle = 47,
  kJoeMsgDialogCancel = 48,
  kJoeDialogSlots = 49,
};
inline constexpr int32_t kJoeDialogScrollStep = 12;
// The platform dialog's answer that allows.
inline constexpr int32_t kJoeNativeDialogAllow = 16;
inline constexpr int32_t kJoeDialogChoices = 6;

// Item kinds of a list element (its row) and the text fit policies.
enum : int32_t {
  kJoeItemPlain = 0,
  kJoeItemCheckBox = 1,
  kJoeItemRadioButton = 2,
  kJoeItemNumbered = 3,
  kJoeItemKinds = 4,
};
enum : int32_t {
  kJoeFitDefault = 0,
  kJoeFitWrap = 1,
  kJoeFitOneLine = 2,
  kJoeFitPolicies = 3,
};

// Class messages of the title, label, ticker, button and gauge: created
// (the owner value) and being destroyed.
enum : int32_t {
  kJoeMsgWidgetCreated = 27,
  kJoeMsgWidgetDestroying = 28,
};
// The text of a title, label, ticker or button changed (the new string).
inline constexpr int32_t kJoeMsgTextChanged = 29;
// The ticker's own messages: a tick, the offset and the direction changed
// (new, old).
enum : int32_t {
  kJoeMsgTickerTick = 30,
  kJoeMsgTickerOffset = 31,
  kJoeMsgTickerDirection = 32,
};
// The button's own messages: image and off-screen content (new, old),
// pressed (new, old).
enum : int32_t {
  kJoeMsgButtonImage = 30,
  kJoeMsgButtonOffScreen = 31,
  kJoeMsgButtonPressed = 32,
};
// The gauge's own messages: mode, value, maximum (new, old); increment,
// decrement and idle (argument, previous argument).
enum : int32_t {
  kJoeMsgGaugeMode = 29,
  kJoeMsgGaugeValue = 30,
  kJoeMsgGaugeMaximum = 31,
  kJoeMsgGaugeIncrement = 32,
  kJoeMsgGaugeDecrement = 33,
  kJoeMsgGaugeIdle = 34,
};
// The alert's own messages (27 to 30 are its container's), and the codes
// whose slots answer its view metrics.
enum : int32_t {
  kJoeMsgAlertCreated = 31,
  kJoeMsgAlertDestroying = 32,
  kJoeMsgAlertType = 33,
  kJoeMsgAlertMessage = 34,
  kJoeMsgAlertTitle = 35,
  kJoeMsgAlertImage = 36,
  kJoeMsgAlertOffScreen = 37,
  kJoeMsgAlertGauge = 38,
  kJoeMsgAlertTicker = 39,
  kJoeMsgAlertViewportWidth = 40,
  kJoeMsgAlertViewportHeight = 41,
  kJoeMsgAlertClientWidth = 42,
  kJoeMsgAlertClientHeight = 43,
  kJoeMsgAlertViewX = 44,
  kJoeMsgAlertViewY = 45,
};

// Alert types: none until set, then one of the five the Java peer maps
// its alert types to.
enum : int32_t {
  kJoeAlertTypeNone = 0,
  kJoeAlertTypeAlarm = 1,
  kJoeAlertTypeConfirmation = 2,
  kJoeAlertTypeError = 3,
  kJoeAlertTypeInfo = 4,
  kJoeAlertTypeWarning = 5,
};

// Kinds of a look (style) colour entry {kind, ARGB}: the colour itself, or
// one of the component's two colours; the gauge's frames may also take its
// bar or fill colour, the button's focus frame its text colour.
enum : uint32_t {
  kJoeLookLiteral = 1,
  kJoeLookForeground = 2,
  kJoeLookBackground = 3,
  kJoeLookButtonText = 4,
  kJoeLookGaugeBar = 4,
  kJoeLookGaugeFill = 5,
};

// Gauge modes.
enum : int32_t {
  kJoeGaugeInteractive = 0,
  kJoeGaugeRunning = 1,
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
// Outline modes of a focused line.
enum : int32_t {
  kJoeOutlineDotted = 1,
  kJoeOutlineSolid = 2,
  kJoeOutlineNone = 3,
};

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
