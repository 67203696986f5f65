/* Resource ids of Tarnwell. Plain #defines only: the resource compiler reads this too. */
#pragma once

#include "../toolkit/toolkit_ids.h"

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#ifndef IDHELP
#define IDHELP 9
#endif

/* Menu commands of MAIN_MENU and accelerator table 400 */
#define IDR_ACCELERATORS 400
#define IDM_ADD_ENTRY 200
#define IDM_EXIT 201
#define IDM_READ_ENTRIES 202
#define IDM_ABOUT 203
#define IDM_HELP_CONTENTS 204
#define IDM_OPTIONS 205
#define IDM_VIEW_GRAPH 405
#define IDM_EXPORT_TO_TEXT 406

/* Icons: the mood faces are 600 + mood */
#define IDI_MOOD_M2 598
#define IDI_MOOD_M1 599
#define IDI_MOOD_0 600
#define IDI_MOOD_P1 601
#define IDI_MOOD_P2 602
#define IDI_TARNWELL 700

#define IDB_ABOUT 1000

/* SECURITY_DIALOG and CONFIG_DIALOG */
#define IDC_USER_NAME 101
#define IDC_PASSWORD 102
#define IDC_START_MINIMIZED 103

/* PASSPHRASE_DIALOG */
#define IDC_PASSPHRASE 120
#define IDC_PASSPHRASE_NOTE 121

/* MAIN_DIALOG and MAIN_VIEW */
#define IDC_ENTRY_TEXT 101
#define IDC_ENTRY_DATE 102
#define IDC_ENTRY_TIME 107
#define IDC_MOOD_M2 598
#define IDC_MOOD_M1 599
#define IDC_MOOD_0 600
#define IDC_MOOD_P1 601
#define IDC_MOOD_P2 602
#define IDC_PREV 103
#define IDC_NEXT 104
#define IDC_LAST 105
#define IDC_FIRST 106
#define IDC_SEARCH_TEXT 108
#define IDC_SEARCH_NEXT 109
#define IDC_SEARCH_PREV 110

/* ABOUT_BOX */
#define IDC_ABOUT_PICTURE 1000

/* Help contexts in TARNWL.HLP */
#define HELP_CONTEXT_CONTENTS 100
#define HELP_CONTEXT_OPTIONS 107
#define HELP_CONTEXT_ADD_ENTRY 108
#define HELP_CONTEXT_READ_ENTRIES 109
#define HELP_CONTEXT_DESK 111
