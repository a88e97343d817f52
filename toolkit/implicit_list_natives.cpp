// The natives of JoeImplicitList (see implicit_list_natives.h).
#include "toolkit/implicit_list_natives.h"

#include "toolkit/implicit_list.h"
#include "toolkit/joe_defs.h"
#include "vm/core/natives/native_method.h"

JOE_DEFINE_CHOICE_NATIVES(JoeImplicitList, joeImplicitList, kJoeKindImplicitList)
