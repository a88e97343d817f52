// The lcdui side of the text widgets: TextField and TextBox each find their
// "textComponent" field once (a static native answering whether the class
// was found) and the toolkit's glue reads it from an instance; StringItem
// measures how much of a string fits a width, the break of its wrapping.
//
// The kept field ids live in the VM's variables: a new run of the VM finds
// them again.
#pragma once

#include "ce/substrate/vm_word.h"

// The "textComponent" field of a TextField or TextBox (0 for null); the
// class's lookup native ran first.
VmWord lcduiText_textFieldComponent(VmWord textField);
VmWord lcduiText_textBoxComponent(VmWord textBox);

extern "C" {
// private static native boolean initIDs()
void Java_javax_microedition_lcdui_TextField_initIDs();
void Java_javax_microedition_lcdui_TextBox_initIDs();
// private static native int charsFitting(int font, String text, int start,
// int width): how many characters from start have widths summing to at
// most width; 0 for null or a start outside the text.
void Java_javax_microedition_lcdui_StringItem_charsFitting();
}
