// The lcdui side of the text widgets: TextField and TextBox each find their
// "textComponent" field once (a static native answering whether the class
// was found) and the toolkit's glue reads it from an instance; StringItem
// measures how much of a string fits a width, the break of its wrapping.
// TextComponent finds its "extraChkFunc" and "joeTextBox" fields the same
// way: the first may hold a native check of new content (0: none, every
// text passes), the second the peer whose handle the glue reads.
//
// The kept field ids live in the VM's variables: a new run of the VM finds
// them again.
#pragma once

#include "ce/substrate/vm_word.h"

// The "textComponent" field of a TextField or TextBox (0 for null); the
// class's lookup native ran first.
VmWord lcduiText_textFieldComponent(VmWord textField);
VmWord lcduiText_textBoxComponent(VmWord textBox);

// A native check of new content: (constraints, String) -> 1 accepted, 0
// refused. Its address is a VM word (the programs are not position
// independent).
using LcduiTextCheck = int32_t (*)(int32_t constraints, VmWord text);

// Stores the check into a TextComponent's "extraChkFunc" (null: none);
// TextComponent's lookup native ran first.
void lcduiText_setExtraCheck(VmWord component, LcduiTextCheck check);
// The joeHandle of a TextComponent's "joeTextBox" peer, -1 while it is null.
int32_t lcduiText_textBoxHandle(VmWord component);

extern "C" {
// private static native boolean initIDs()
void Java_javax_microedition_lcdui_TextField_initIDs();
void Java_javax_microedition_lcdui_TextBox_initIDs();
void Java_javax_microedition_lcdui_TextComponent_initIDs();
// private native boolean checkExtra(int constraints, String text): the
// stored check's answer, true without one.
void Java_javax_microedition_lcdui_TextComponent_checkExtra();
// private static native int charsFitting(int font, String text, int start,
// int width): how many characters from start have widths summing to at
// most width; 0 for null or a start outside the text. A font of -1 (a Font
// bound to none) measures as the default font.
void Java_javax_microedition_lcdui_StringItem_charsFitting();
}
