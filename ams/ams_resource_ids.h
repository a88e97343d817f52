// The resource ids of Vostel_AMS (Vostel_AMS.rc) and the commands of its
// bars and menus. This file holds only directives, as tools/cerc.py reads
// them.
#pragma once

// The splash picture of the main window.
#define IDB_AMS_SPLASH 12

// Dialog templates (ams_dialog.h names them for the code).
#define IDD_AMS_LIST 301
#define IDD_AMS_INSTALLER 302
#define IDD_AMS_ABOUT 303
#define IDD_AMS_SETTINGS 304
#define IDD_AMS_RULES 305
#define IDD_AMS_SUITE_INFO 306

// The list's default suite and MIDlet icons.
#define IDI_AMS_SUITE 5
#define IDI_AMS_MIDLET 6

// Statics: About's text; the suite information's labels and values.
#define IDC_AMS_ABOUT_TEXT 406
#define IDC_AMS_INFO_NAME_LABEL 411
#define IDC_AMS_INFO_VENDOR_LABEL 412
#define IDC_AMS_INFO_NAME 413
#define IDC_AMS_INFO_VERSION 414
#define IDC_AMS_INFO_VENDOR 415
#define IDC_AMS_INFO_VERSION_LABEL 416

// Soft-key bars; 201 and 202 are the list window's, 201 with menu 201.
#define IDR_AMS_LIST_MENUBAR 201
#define IDR_AMS_MIDLET_MENUBAR 202
#define IDR_AMS_INSTALLER_MENUBAR 206
#define IDR_AMS_DONE_MENUBAR 207
#define IDR_AMS_OK_MENUBAR 209
#define IDR_AMS_OK_CANCEL_MENUBAR 210

// Commands of the bars and of menu 201 (1 and 2 are IDOK and IDCANCEL).
#define IDC_AMS_OK 1
#define IDC_AMS_CANCEL 2
#define IDC_AMS_DOWNLOAD 101
#define IDC_AMS_MENU 102
#define IDC_AMS_DELETE 103
#define IDC_AMS_UPDATE 105
#define IDC_AMS_RIGHTS 106
#define IDC_AMS_SUITE_INFO 107
#define IDC_AMS_ABOUT 108
#define IDC_AMS_SETTINGS 109
#define IDC_AMS_EXIT 110
#define IDC_AMS_DONE 113

// Texts. Ids 1203-1382 belong to the string table; those not listed here
// have no text, and a request for one is answered with an empty text.
#define IDS_AMS_OK 1203
#define IDS_AMS_CANCEL 1204
#define IDS_AMS_MENU 1207
#define IDS_AMS_DOWNLOAD 1208
#define IDS_AMS_SUITE_INFO_CAPTION 1210
#define IDS_AMS_RESUME_QUESTION 1211
#define IDS_AMS_DELETE_QUESTION 1212
#define IDS_AMS_DELETE_CAPTION 1213
#define IDS_AMS_ABOUT_CAPTION 1270
#define IDS_AMS_NO_APPLICATIONS 1273
#define IDS_AMS_LIST_CAPTION 1274
#define IDS_AMS_RULES_CAPTION 1276
#define IDS_AMS_DOWNLOAD_PROGRESS 1290
#define IDS_AMS_CHECK_PROGRESS 1291
#define IDS_AMS_INSTALL_PROGRESS 1292
#define IDS_AMS_DOWNLOAD_START 1293
#define IDS_AMS_INSTALL_CONFIRM 1295
#define IDS_AMS_INSTALL_DONE_RUN 1301
#define IDS_AMS_INSTALLED_CONFIRM 1302
#define IDS_AMS_VERSION_NEWER 1303
#define IDS_AMS_VERSION_OLDER 1304
#define IDS_AMS_VERSION_SAME 1305
#define IDS_AMS_INSTALL_FAILED 1306
#define IDS_AMS_JAD_CHECK_FAILED 1307
#define IDS_AMS_DOWNLOAD_FAILED 1308
#define IDS_AMS_RULE_NETWORK 1321
#define IDS_AMS_RULE_AUTOCALL 1322
#define IDS_AMS_RULE_LOCAL_CONNECTION 1323
#define IDS_AMS_RULE_READ_DATA 1324
#define IDS_AMS_GRANT_BLANKET 1360
#define IDS_AMS_GRANT_SESSION 1361
#define IDS_AMS_GRANT_ONESHOT 1362
#define IDS_AMS_GRANT_NOT_ALLOWED 1363
#define IDS_AMS_INST_OK 1370
#define IDS_AMS_INST_CANCEL 1371
#define IDS_AMS_INST_YES 1372
#define IDS_AMS_INST_NO 1373
#define IDS_AMS_DONE 1374
#define IDS_AMS_SETTINGS_SIZE 1375
#define IDS_AMS_EXIT 1376
#define IDS_AMS_SETTINGS_CAPTION 1380
