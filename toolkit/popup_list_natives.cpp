// The natives of JoePopUpList (see popup_list_natives.h).
#include "toolkit/popup_list_natives.h"

#include "toolkit/joe_defs.h"
#include "toolkit/popup_list.h"
#include "vm/core/natives/native_method.h"

JOE_DEFINE_CHOICE_NATIVES(JoePopUpList, joePopupList, kJoeKindPopupList)
