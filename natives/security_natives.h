// Natives of the runtime's own security classes: the package check of
// com.vostel.util.Secure, the permission classes over the permission port
// (port/midp20_permission.h), the class-name factories and the support
// functions of the confirmation dialog. Every native is static.
//
// The permission natives end the VM with "<port function>() was failed" when
// the port answers below 0 (a bad index is a programming error), except
// nativeEndModifyStates: a .mss that cannot be written (the install lock held
// elsewhere, the suite replaced) answers -1 with one trace line, and the new
// states hold for this run only.
#pragma once

// com.vostel.util.Secure.checkPackage()V, (Ljava/lang/String;)V and
// ([Ljava/lang/String;)V: return when the calling class's package (its name
// without the last '/'-separated part) starts with "com/vostel/" or
// "jp/co/orvex/cldc/", or matches a given name ('.' in the name for '/' in
// the package), the match ending where the package ends or at a '/'. A null
// name or array is the form without names; null elements are skipped.
// Otherwise the warning "[com.vostel.util.Secure.checkPackage] PACKAGE" (or
// "(null)" for a class without package) and SecurityException.
extern "C" void Java_com_vostel_util_Secure_checkPackage__();
extern "C" void Java_com_vostel_util_Secure_checkPackage__Ljava_lang_String_2();
extern "C" void Java_com_vostel_util_Secure_checkPackage___3Ljava_lang_String_2();

// com.vostel.security.DefaultPermission: nativeGetState(I)I,
// nativeSetState(II)I, nativeGetInteractionModes(I)I,
// nativeGetMessage(ILjava/lang/String;)Ljava/lang/String; (the arguments
// NUL-separated; null throws IllegalArgumentException),
// nativeGetTitle(I)Ljava/lang/String;, nativeGetAlertMessage() and
// nativeGetAlertTitle() (Strings), nativeGetExclusiveChoices([Ljava/lang/String;)V
// (the two choices into elements 0 and 1; NullPointerException or
// ArrayIndexOutOfBoundsException before the port is asked),
// nativeSetExclusiveChoice(I)I, nativeBeginModifyStates()I,
// nativeEndModifyStates()I.
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetState();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeSetState();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetInteractionModes();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetMessage();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetTitle();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetAlertMessage();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetAlertTitle();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeGetExclusiveChoices();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeSetExclusiveChoice();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeBeginModifyStates();
extern "C" void Java_com_vostel_security_DefaultPermission_nativeEndModifyStates();

// com.vostel.security.PermissionFactory: nativeGetNumPermissions()I,
// nativeGetPermissionName(I)Ljava/lang/String;, nativeInitialize()V (does
// nothing).
extern "C" void Java_com_vostel_security_PermissionFactory_nativeGetNumPermissions();
extern "C" void Java_com_vostel_security_PermissionFactory_nativeGetPermissionName();
extern "C" void Java_com_vostel_security_PermissionFactory_nativeInitialize();

// getImplClassName()Ljava/lang/String; of SecurityManager and
// UserConfirmDialog: the class that implements them.
extern "C" void Java_com_vostel_security_SecurityManager_getImplClassName();
extern "C" void Java_com_vostel_security_UserConfirmDialog_getImplClassName();

// com.vostel.security.UserConfirmDialog: enterDialogMode()V and
// leaveDialogMode()V (input events to the dialog's queues and back);
// isStateChangePending(I)Z: the application is active, paused or destroyed
// and its pause, suspend and stop bits differ from the argument;
// getStateMask()I; pauseOnRequest()V: marks the application paused when it
// is started; getLifecycleCall()I: 2, 3 or 4 while MIDlet's startAppWrap,
// pauseAppWrap or destroyAppWrap is on the caller's stack, else 0;
// interrupted()V: the warning "[permission] InterruptedException occurred
// in Permission Confirmation Dialog." (the VM runs on).
extern "C" void Java_com_vostel_security_UserConfirmDialog_enterDialogMode();
extern "C" void Java_com_vostel_security_UserConfirmDialog_leaveDialogMode();
extern "C" void Java_com_vostel_security_UserConfirmDialog_isStateChangePending();
extern "C" void Java_com_vostel_security_UserConfirmDialog_getStateMask();
extern "C" void Java_com_vostel_security_UserConfirmDialog_pauseOnRequest();
extern "C" void Java_com_vostel_security_UserConfirmDialog_getLifecycleCall();
extern "C" void Java_com_vostel_security_UserConfirmDialog_interrupted();

// com.vostel.security.midp20.UserConfirmDialogImpl: abort()V ends the VM
// with -127; callNativeRoutine(IIIIIIIII)V calls the routine at the ninth
// argument (none for 0) with the record {a8, a1, a3, a4, a5, a6, a7, a2};
// lockVideo()V, unlockVideo()V (flushing); wake()V posts the synchronous
// wake; displaySwitchOn()V, displaySwitchOff()V post the display switch;
// isTrusted()Z: the run's trusted word is 1.
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_abort();
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_callNativeRoutine();
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_lockVideo();
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_unlockVideo();
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_wake();
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_displaySwitchOn();
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_displaySwitchOff();
extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_isTrusted();

// com.vostel.security.midp20.SecurityManagerImpl.nativeGetAppProperty: as
// MIDlet's.
extern "C" void Java_com_vostel_security_midp20_SecurityManagerImpl_nativeGetAppProperty();
// com.vostel.security.midp20.DeclaredPermissions:
// nativeGetAppProperty(Ljava/lang/String;)Ljava/lang/String;: as MIDlet's,
// but an empty value answers null; isTrusted()Z: the trusted word is not 0.
extern "C" void Java_com_vostel_security_midp20_DeclaredPermissions_nativeGetAppProperty();
extern "C" void Java_com_vostel_security_midp20_DeclaredPermissions_isTrusted();
