// Diaries laid out byte by byte, for the tests, the fuzz target and the
// benchmarks: faster than appends through the store, and free to be damaged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/diary_format.h"

// Lays out an entry directly, for diaries made faster than appends through the
// store make them: `header` then the `header.textLength` bytes of `text` (plain;
// scrambled on the way when header.scrambled is 1) go onto `data`, and an index
// record pointing at where the header landed (or at `offset`, when given)
// onto `index`.
void AppendRawEntry(std::string& data, std::string& index, const EntryHeader& header,
                    const char* text, std::optional<std::int32_t> offset = std::nullopt);

// The fuzz corpus is of plain diaries: a data file that starts as a sealed
// one's is a sealed diary to the store (the sealed fuzzer's ground), so its
// first byte is changed. Every reader of the corpus applies the same rule.
void KeepDataFilePlain(std::string& data);
