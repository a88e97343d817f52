// The natives of com.vostel.joe.JoePopUpList: create, destroy, finalize
// and type, as radio_button_natives.h describes, over the pop-up list's
// module. Its rows and choice are JoeList's natives.
#pragma once

#include "toolkit/radio_button_natives.h"

JOE_DECLARE_CHOICE_NATIVES(JoePopUpList)
