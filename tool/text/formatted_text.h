// printf's formatting into a text, for engines that answer their tables as
// text and leave writing them to the command line.
#pragma once

#include <string>

#if defined(__MINGW32__)
#define TARNWELL_PRINTF_LIKE __attribute__((format(gnu_printf, 1, 2)))
#else
#define TARNWELL_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#endif

std::string Formatted(const char* format, ...) TARNWELL_PRINTF_LIKE;
