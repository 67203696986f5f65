/* Command and control ids the toolkit gives meaning to. Plain #defines only:
   the resource compiler reads this file too. */
#pragma once

#define ID_SEPARATOR 0           /* the status bar's message pane */
#define ID_INDICATOR_CAPS 0xE701 /* 59137 */
#define ID_INDICATOR_NUM 0xE702  /* 59138 */
#define ID_INDICATOR_SCRL 0xE703
#define ID_INDICATOR_OVR 0xE704    /* 59140 */
#define AFX_IDW_STATUS_BAR 0xE801  /* 59393: the frame's status bar window */
#define AFX_IDW_PANE_FIRST 0xE900  /* the MDI client of a frame */
#define AFX_IDS_IDLEMESSAGE 0xE001 /* prompt shown when no menu is open */
