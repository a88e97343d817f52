// The natives of JoeListBox (see list_box_natives.h).
#include "toolkit/list_box_natives.h"

#include "toolkit/component_natives.h"
#include "toolkit/list_box.h"

// Uses the notifying joeListBox_setSelected rather than the silent form, handed by address to the
// shared helper joeNative_callVoidInt.
extern "C" void Java_com_vostel_joe_JoeListBox_nSetSelected() {
  joeNative_callVoidInt(&joeListBox_setSelected);
}
// The row comes back through joeNative_callInt, and it is -1 only while the list is empty.
extern "C" void Java_com_vostel_joe_JoeListBox_nGetSelected() { joeNative_callInt(&joeListBox_getSelected); }
