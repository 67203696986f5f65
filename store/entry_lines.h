// An entry's date and time as every reader shows them: the date line
// "Sun, Mar 14, 1999" and the time line "09:05:07".
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/diary_format.h"

// Longest lines the two can make, without their zero: four date texts filling
// their whole fields; three 32-bit times of a damaged header.
constexpr std::size_t kLongestDateLine = 21;
constexpr std::size_t kLongestTimeLine = 35;

// Write at most `room` bytes with a terminating zero, cutting as snprintf
// does, and answer the length of the whole line (without the zero).
std::size_t WriteDateLine(char* out, std::size_t room, const EntryDate& date);
std::size_t WriteTimeLine(char* out, std::size_t room, std::int32_t hour, std::int32_t minute,
                          std::int32_t second);
