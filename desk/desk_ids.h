// The ids of Tarnwell Desk's controls.
#pragma once

enum DeskControlId {
    IDC_DESK_TABS = 2000,
    // Find
    IDC_FIND_WORDS = 2100,
    IDC_FIND_FROM,
    IDC_FIND_TO,
    IDC_FIND_MOOD,
    IDC_FIND_COUNT,
    IDC_FIND_LIST,
    IDC_FIND_ENTRY,
    // On this day
    IDC_DAY_DATE = 2200,
    IDC_DAY_COUNT,
    IDC_DAY_ENTRIES,
};
