// The natives of JoeCommandMenu (see command_menu_natives.h).
#include "toolkit/command_menu_natives.h"

#include "toolkit/command_menu.h"
#include "toolkit/joe_defs.h"
#include "vm/core/natives/native_method.h"

JOE_DEFINE_CHOICE_NATIVES(JoeCommandMenu, joeCommandMenu, kJoeKindCommandMenu)
JOE_DEFINE_CONSTANT_NATIVE(JoeCommandMenu, closed, kJoeEventClosed)
