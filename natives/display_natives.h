// Natives of the lcdui classes Canvas, Displayable, Display, Screen and
// UiEventHandler: the key table's answers (natives/key_table.h), the
// canvas size cache, the full-screen switch, the soft-key bar, the device's
// backlight and vibration, and the MIDP and UI events.
//
// The size cache, the full-screen mode word and the command-key table are
// VM variables, reset for each run. A MIDP event the queue refuses is
// logged as a warning and answered false; the VM goes on.
#pragma once

#define VS_CANVAS_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Canvas_##name()
#define VS_DISPLAYABLE_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Displayable_##name()
#define VS_DISPLAY_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Display_##name()
#define VS_HANDLER_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_UiEventHandler_##name()

// nSetSizeCache(III)V; nGetCachedWidth()I, nGetCachedHeight()I;
// nRefreshScreenSize()I: the screen surface's size and the screen mode word
// into the cache, the mode word returned; nReadModeSize(Z)V: the size and
// mode word of the normal (false) or full-screen (true) rectangle into the
// cache, without switching (0 x 0 without a screen).
VS_CANVAS_NATIVE(nSetSizeCache);
VS_CANVAS_NATIVE(nGetCachedWidth);
VS_CANVAS_NATIVE(nGetCachedHeight);
VS_CANVAS_NATIVE(nRefreshScreenSize);
VS_CANVAS_NATIVE(nReadModeSize);
// nFillGameActions()V; nGetKeyCodeOfGameAction(I)I; nGetGameAction(I)I;
// nGetKeyName(I)Ljava/lang/String; (null without a name).
VS_CANVAS_NATIVE(nFillGameActions);
VS_CANVAS_NATIVE(nGetKeyCodeOfGameAction);
VS_CANVAS_NATIVE(nGetGameAction);
VS_CANVAS_NATIVE(nGetKeyName);
// nIsFalse()Z: false; nReservedA()I, nReservedB()I: -1.
VS_CANVAS_NATIVE(nIsFalse);
VS_CANVAS_NATIVE(nReservedA);
VS_CANVAS_NATIVE(nReservedB);

// nativeSetFullScreenMode(Z)I: the switch's result, the mode remembered on
// success; nativeGetFullScreenMode()Z.
VS_DISPLAYABLE_NATIVE(nativeSetFullScreenMode);
VS_DISPLAYABLE_NATIVE(nativeGetFullScreenMode);
// nSetSoftkeyLabel(Ljava/lang/String;I)V: soft key index + 1;
// NullPointerException for a null label. nResetSoftkeyLabels()V;
// nativePaintSoftkey()V.
VS_DISPLAYABLE_NATIVE(nSetSoftkeyLabel);
VS_DISPLAYABLE_NATIVE(nResetSoftkeyLabels);
VS_DISPLAYABLE_NATIVE(nativePaintSoftkey);
// _setFocusState(I)V (operation 4), _setScrollState(I)V (operation 2),
// both with the value & 15; _setScrollPosition(IIIII)V (operation 3).
VS_DISPLAYABLE_NATIVE(_1setFocusState);
VS_DISPLAYABLE_NATIVE(_1setScrollState);
VS_DISPLAYABLE_NATIVE(_1setScrollPosition);
// nGetCommandKey(I)I: the command key of kinds 100-106, else -1;
// nGetCommandTypeOrder()[I.
VS_DISPLAYABLE_NATIVE(nGetCommandKey);
VS_DISPLAYABLE_NATIVE(nGetCommandTypeOrder);
// translateKeyCode(I)I; _getPlatformKeyCode(I)I (0 gives -1).
VS_DISPLAYABLE_NATIVE(translateKeyCode);
VS_DISPLAYABLE_NATIVE(_1getPlatformKeyCode);
// nGetExtensionBase()I: 256; nIsFalse()Z; nIgnore(I)V.
VS_DISPLAYABLE_NATIVE(nGetExtensionBase);
VS_DISPLAYABLE_NATIVE(nIsFalse);
VS_DISPLAYABLE_NATIVE(nIgnore);

// nCreateNullDisplayableList()I: 0 when the null-displayable list exists or
// was made, -1 when its first name could not be added;
// nIsApplicationDisplayable(Ljavax/microedition/lcdui/Displayable;)Z: false
// for null and for an instance of a class on that list.
VS_DISPLAY_NATIVE(nCreateNullDisplayableList);
VS_DISPLAY_NATIVE(nIsApplicationDisplayable);
// nGetVideoWord3()I; nResetSoftkeyOps()V (operations 2 and 4 with 0);
// nZero()I; nFlashBacklight(I)Z, nStopBacklight()Z (the backlight flag
// cleared when the device took the call); nVibrate(I)Z, nStopVibration()Z.
VS_DISPLAY_NATIVE(nGetVideoWord3);
VS_DISPLAY_NATIVE(nResetSoftkeyOps);
VS_DISPLAY_NATIVE(nZero);
VS_DISPLAY_NATIVE(nFlashBacklight);
VS_DISPLAY_NATIVE(nStopBacklight);
VS_DISPLAY_NATIVE(nVibrate);
VS_DISPLAY_NATIVE(nStopVibration);

// Screen.nExit()V: ends the VM with status -127.
extern "C" void Java_javax_microedition_lcdui_Screen_nExit();

// nPostMidpEvent(IIIII)Z: false (and the warning "## fail post MIDP event
// type:%d param1:%d param2:%d param3:%d param4:%d") when refused;
// nSetRepaintPending(Z)V; nPostSerialEvent()V; nPostLatest(II)V;
// nKeysWaiting()I: the events waiting in the UI key queue (0 before it
// exists).
VS_HANDLER_NATIVE(nPostMidpEvent);
VS_HANDLER_NATIVE(nSetRepaintPending);
VS_HANDLER_NATIVE(nPostSerialEvent);
VS_HANDLER_NATIVE(nPostLatest);
VS_HANDLER_NATIVE(nKeysWaiting);

#undef VS_CANVAS_NATIVE
#undef VS_DISPLAYABLE_NATIVE
#undef VS_DISPLAY_NATIVE
#undef VS_HANDLER_NATIVE
