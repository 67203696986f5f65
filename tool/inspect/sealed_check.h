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
#include "tool/inspect/sealed_files.h"

// `stop` as CheckDiary takes it.
CheckReport CheckSealedDiary(const DiaryPrefix& prefix = {},
                             const std::atomic<bool>* stop = nullptr);

// Where the entries are opened with the key: hands `open` each frame an index
// record points at as its own (OpenFramesOf); answers empty, or why the data
// file could not be read again whole and unchanged.
using SealedDataPass = std::function<std::string(const FrameOpener& open)>;
// The same check of a sealed diary read as a stream (LoadStreamedSealedDiary,
// its key file given): `settingsSize` -1 when there is no settings file;
// `pass` reads the data file once more when its entries are to be opened.
CheckReport CheckStreamedSealedDiary(const LoadedSealedDiary& diary, std::int64_t settingsSize,
                                     const SealedDataPass& pass,
                                     const std::atomic<bool>* stop = nullptr);

// Where a check with no key in use gets the key of the whole key file it
// finds (verify: the one inside a backup): an empty answer with `key` set, or
// left null to check without it; otherwise why it cannot be opened. None by default.
using SealedKeySource =
    std::function<std::string(const std::string& keyFile, const DiaryKey*& key)>;
void SetSealedKeySource(SealedKeySource source);
