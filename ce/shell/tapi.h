// Assisted telephony: tapiRequestMakeCall hands a number to the phone,
// which dials it: the device server logs "call NUMBER" and shows a call on
// the task bar for 3 seconds.
#pragma once

#include "ce/core/windows_types.h"

constexpr LONG TAPIERR_INVALDESTADDRESS = -4;

// 0 when the call was placed; TAPIERR_INVALDESTADDRESS for a null or empty
// number or one of more than 256 units.
LONG tapiRequestMakeCall(const WCHAR* destAddress, const WCHAR* appName, const WCHAR* calledParty,
                         const WCHAR* comment);
