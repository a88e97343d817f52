// The natives of com.vostel.joe.JoeImplicitList: create, destroy, finalize
// and type, as radio_button_natives.h describes, over the implicit list's
// module.
#pragma once

#include "toolkit/radio_button_natives.h"

JOE_DECLARE_CHOICE_NATIVES(JoeImplicitList)
