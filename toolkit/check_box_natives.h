// The natives of com.vostel.joe.JoeCheckBox: create, destroy, finalize and
// type, as radio_button_natives.h describes, over the check-box module.
#pragma once

#include "toolkit/radio_button_natives.h"

JOE_DECLARE_CHOICE_NATIVES(JoeCheckBox)
