// Ids of the user-interface fixture, shared by its script and the tests.
#pragma once

#define IDS_BACK 1
#define IDS_NEXT 2

#define IDC_BACK 401
#define IDC_NEXT 402

#define IDR_BAR 203
#define IDR_COUNT3 210
#define IDR_SHORT 211
#define IDR_NO_STRING 212
#define IDR_DROPDOWN 213
#define IDR_NO_TEXT 214
