// The natives of JoeCheckBox (see check_box_natives.h).
#include "toolkit/check_box_natives.h"

#include "toolkit/check_box.h"
#include "toolkit/joe_defs.h"
#include "vm/core/natives/native_method.h"

JOE_DEFINE_CHOICE_NATIVES(JoeCheckBox, joeCheckBox, kJoeKindCheckBox)
