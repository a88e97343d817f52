// The confirmation dialog's display natives of
// com.vostel.security.midp20.UserConfirmDialogImpl: its accept and reject
// soft keys, clip and clearing of its area through a graphics context, and
// two display queries answered by the Displayable natives.
//
// The accept key is the soft key of command-key entry 0 (the left group),
// the reject key that of entry 4 (the right group): a key code of 21-23
// less 20, else 1 and 2.
#pragma once

#define VS_DIALOG_NATIVE(name) extern "C" void Java_com_vostel_security_midp20_UserConfirmDialogImpl_##name()

// acceptKey()I, rejectKey()I.
VS_DIALOG_NATIVE(acceptKey);
VS_DIALOG_NATIVE(rejectKey);
// setClip(IIIII)V (context, x, y, w, h); clearArea(IIIII)V: the clip, then
// the rectangle filled white.
VS_DIALOG_NATIVE(setClip);
VS_DIALOG_NATIVE(clearArea);
// displayCommandKey(I)I: Displayable's command key of a kind;
// displayFullScreenMode()Z: Displayable's full-screen mode.
VS_DIALOG_NATIVE(displayCommandKey);
VS_DIALOG_NATIVE(displayFullScreenMode);

#undef VS_DIALOG_NATIVE
