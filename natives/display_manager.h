// The display manager's glue: the table of classes allowed to access the
// display, the list of null-displayable classes that Display consults, and
// the natives of the small lcdui classes around them (ScreenOption,
// OnScreenGraphics, UIGraphics, AlertType, DisplayManager).
//
// Access-class table: at most 5 class names and their count, empty at the
// start of each run. Each registered name is copied into a block of the
// memory service, so the caller may free its own at once.
//
// Null-displayable list: a list (native_list.h) of class names, its header
// a block of the memory service made when first needed (0 until then); its
// first entry is "javax/microedition/midlet/NullDisplayable". Names are
// copied into blocks of their own as well.
//
// UIGraphics field record: a block of seven field ids of
// javax/microedition/lcdui/UIGraphics in the order _nClipX, _nClipY,
// _nClipW, _nClipH, _nId, _nOriginOffsetX, _nOriginOffsetY.
//
// All of it is VM state, reset for each run; VM thread only.
#pragma once

#include <cstdint>

#include "vm/core/model/object_layout.h"

inline constexpr int32_t kVsAccessClassSlots = 5;
inline constexpr int32_t kVsUIGraphicsFieldCount = 7;
inline constexpr char kVsNullDisplayableClass[] = "javax/microedition/midlet/NullDisplayable";

// Registers the class name: the new count, or -1 for a null name (an error
// line "[vsMidp2DispManager_registerAccessClass] className is NULL."), a
// full table ("... table is full.(5)"), a name already there (a warning
// line "... already registered.(NAME)") or no memory for the copy.
int32_t vsMidp2DispManager_registerAccessClass(const char* className);
int32_t vsMidp2DispManager_getAccessClassCount();
// The name at index for 0 <= index < count, else null.
const char* vsMidp2DispManager_getAccessClass(int32_t index);

// Makes the list with its first entry when it does not exist: 0, or -1
// when the list cannot be made or the entry cannot be appended.
int32_t vsMidp2DispManager_createNullDisplayableList();
bool vsMidp2DispManager_hasNullDisplayableList();
// Appends a copy of the name (the list made first when needed): 0, or -1.
int32_t vsMidp2DispManager_addNullDisplayable(const char* className);
// Removes the first entry equal to the name; nothing when none is.
void vsMidp2DispManager_removeNullDisplayable(const char* className);
// True when the object (a handle) is null or an instance of a listed class
// that is loaded; classes not loaded are skipped.
bool vsMidp2DispManager_isNullDisplayable(const VmRef* objHandle);

// The UIGraphics field record once UIGraphics.nInitialize has filled it,
// else null.
const int32_t* vsUIGraphics_getFieldRecord();

// ScreenOption.nTerminate()V: ends the VM with exit status -127.
extern "C" void Java_javax_microedition_lcdui_ScreenOption_nTerminate();
// ScreenOption.nIsAvailable()Z: false.
extern "C" void Java_javax_microedition_lcdui_ScreenOption_nIsAvailable();
// OnScreenGraphics.nLock()V: JkVideoLock. nUnlock(Z)V: JkVideoUnlock with
// the flag. The locks Java holds are counted: a run that ends while a
// thread is between the two (its paint pass cut off) gives them back with
// JkVideoUnlock(0) when the VM stops, since the screen's owner would wait
// on the lock for ever.
extern "C" void Java_javax_microedition_lcdui_OnScreenGraphics_nLock();
extern "C" void Java_javax_microedition_lcdui_OnScreenGraphics_nUnlock();
// AlertType.nPlaySound(I)Z (static): JkDevicePlayAlertSound with the type;
// true when it answers above 0.
extern "C" void Java_javax_microedition_lcdui_AlertType_nPlaySound();
// UIGraphics.nInitialize()I (static): fills the field record; 0, or -1 when
// the class is missing or no memory holds the record.
extern "C" void Java_javax_microedition_lcdui_UIGraphics_nInitialize();
// DisplayManager (static): nInitialize()V looks up MIDlet's "_state";
// nGetState(MIDlet)I answers it (NullPointerException for null);
// nNotify(II)V hands a + 1 - b (0 when a is 0) to JkVideoNotifyStub;
// nGetAccessClassCount()I; nGetAccessClass(I)Ljava/lang/String; the name
// at the index, IllegalArgumentException when there is none.
extern "C" void Java_javax_microedition_lcdui_DisplayManager_nInitialize();
extern "C" void Java_javax_microedition_lcdui_DisplayManager_nGetState();
extern "C" void Java_javax_microedition_lcdui_DisplayManager_nNotify();
extern "C" void Java_javax_microedition_lcdui_DisplayManager_nGetAccessClassCount();
extern "C" void Java_javax_microedition_lcdui_DisplayManager_nGetAccessClass();
