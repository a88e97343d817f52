// Ids of the user-interface fixture, shared by its script and the tests.
#pragma once

// String ids of the soft-key labels; IDS_MENU further down continues this numbering as 3.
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

#define IDD_SETTINGS 304
#define IDC_CAPTION 410
#define IDC_ENTRIES 1000
#define IDC_LIST 5000
#define IDC_SPIN 5001

#define IDM_MAIN 500
#define IDM_OPEN 501
#define IDM_DELETE 502
#define IDM_SORT_NAME 503
#define IDM_SORT_SIZE 504
#define IDM_ABOUT 505

#define IDI_SQUARE 600
#define IDB_STRIPES8 601
#define IDB_COLORS24 602

// The probe dialog's four controls, numbered on from IDC_ENTRIES at 1000; ui_styles.h notes that
// dialog_test checks this dialog's styles.
#define IDD_PROBE 305
#define IDC_PROBE1 1001
#define IDC_PROBE2 1002
#define IDC_PROBE3 1003
#define IDC_PROBE4 1004

// A dialog with two list and spin pairs, whose ids 5010/5011 and 5020/5021 follow the pattern of
// IDC_LIST and IDC_SPIN at 5000/5001.
#define IDD_SPINS 306
#define IDC_LIST2 5010
#define IDC_SPIN2 5011
#define IDC_LIST3 5020
#define IDC_SPIN3 5021

// A menu bar resource with its control id and string id.
#define IDR_MENUBAR 220
#define IDC_MENU 403
#define IDS_MENU 3
