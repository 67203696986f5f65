// The one place an engine's report meets the streams: its lines go to
// standard output, its problem to standard error.
#pragma once

#include "tool/outcome/engine_report.h"

// Prints `report`; answers its status.
ExitStatus Print(const EngineReport& report);

// Writes `text` to standard output as it is; answers false when it could not.
bool PutText(const std::string& text);

// Writes `lines`, one a line, to standard output.
void PrintLines(const std::vector<std::string>& lines);
