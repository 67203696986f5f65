// Random bytes from the operating system: getrandom on Linux, BCryptGenRandom on Windows.
#pragma once

#include <cstddef>

// Fills `size` bytes; false when the system gave none.
bool SystemRandomBytes(unsigned char* bytes, std::size_t size);
