/* Ids of the toolkit tests' resources. Plain #defines: windres reads this too. */
#pragma once

#include "toolkit/toolkit_ids.h"

#define IDR_TEST_ACCELERATORS 400
#define IDM_PING 300
#define IDM_WITH_PROMPT 301
#define IDM_ACCELERATOR_ONLY 302
#define IDM_OVERRIDDEN 303

#define IDC_TEST_EDIT 1001
#define IDC_TEST_ASK 1002
