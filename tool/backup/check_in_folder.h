// The tool's own check, run on a diary in another folder (a backup's copy).
#pragma once

#include <filesystem>

#include "tool/inspect/diary_check.h"

CheckReport CheckDiaryIn(const std::filesystem::path& folder);
