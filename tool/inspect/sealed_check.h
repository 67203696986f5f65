// `check` on a sealed diary: without the key, everything its files show (the
// key file's layout, the data file's header and frames, the index against the
// frames, a torn tail); with the key in use (UseDiaryKey), every entry opened
// and its content checked too.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "sealed/diary_key.h"
#include "tool/inspect/diary_check.h"

// `stop` as CheckDiary takes it.
CheckReport CheckSealedDiary(const DiaryPrefix& prefix = {},
                             const std::atomic<bool>* stop = nullptr);

// Where a check with no key in use gets the key of the whole key file it
// finds (verify: the one inside a backup): an empty answer with `key` set, or
// left null to check without it; otherwise why it cannot be opened. None by default.
using SealedKeySource =
    std::function<std::string(const std::string& keyFile, const DiaryKey*& key)>;
void SetSealedKeySource(SealedKeySource source);
