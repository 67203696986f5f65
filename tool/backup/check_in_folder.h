// The tool's own check, run on a diary in another folder (a backup's copy).
#pragma once

#include <atomic>
#include <filesystem>

#include "tool/inspect/diary_check.h"

// `stop` as CheckDiary takes it.
CheckReport CheckDiaryIn(const std::filesystem::path& folder,
                         const std::atomic<bool>* stop = nullptr);
