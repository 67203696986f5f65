// Counts and byte offsets as people read them: 1,234,567.
#pragma once

#include <cstdint>
#include <string>

std::string WithThousands(std::int64_t value);

// "1 entry", "3 entries": the count with thousands and the right form of the word.
std::string CountOf(std::int64_t count, const char* one, const char* many);
