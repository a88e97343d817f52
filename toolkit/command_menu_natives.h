// The natives of com.vostel.joe.JoeCommandMenu: create, destroy, finalize
// and type, as radio_button_natives.h describes, over the command menu's
// module, and closed(), the code of the event that closes the menu without
// a choice. Its rows and cursor are JoeList's and JoeListBox's natives.
#pragma once

#include "toolkit/radio_button_natives.h"

JOE_DECLARE_CHOICE_NATIVES(JoeCommandMenu)
extern "C" void Java_com_vostel_joe_JoeCommandMenu_closed();
