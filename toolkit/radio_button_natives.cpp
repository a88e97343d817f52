// The natives of JoeRadioButton (see radio_button_natives.h).
#include "toolkit/radio_button_natives.h"

#include "toolkit/joe_defs.h"
#include "toolkit/radio_button.h"
#include "vm/core/natives/native_method.h"

JOE_DEFINE_CHOICE_NATIVES(JoeRadioButton, joeRadioButton, kJoeKindRadioButton)
