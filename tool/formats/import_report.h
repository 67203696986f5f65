// What an import says when it is done, one line each: the same words for the
// command line and for the Desk.
#pragma once

#include <string>
#include <vector>

#include "tool/formats/new_diary.h"

// `written`: whether the new diary was put in place.
std::vector<std::string> ImportReportLines(const ImportReport& report, bool written);
