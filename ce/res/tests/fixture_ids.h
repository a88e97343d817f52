// Ids of the resource fixture, shared by its script and the tests.
#pragma once

#define IDS_HELLO_RU 1
#define IDS_HELLO_JA 2
#define IDS_QUOTES 17
#define IDS_PAIR 18
#define IDS_LONG 300
#define IDS_LAST 65535

#define IDR_WORDS 3
#define IDR_BAR 200
#define IDC_BACK 401
#define IDC_NEXT 402

#define IDM_LIBRARY 500
#define IDD_LIBRARY 301
