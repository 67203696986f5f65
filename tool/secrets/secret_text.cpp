#include "tool/secrets/secret_text.h"

#include <cstring>

#include "sealed/locked_bytes.h"

void WipeBytes(void* bytes, std::size_t size) { WipeSecret(bytes, size); }

void SecretText::Append(char c)
{
    if (size == capacity) {
        // Grows by moving into a new block and wiping the old one.
        const std::size_t larger = capacity == 0 ? 256 : capacity * 2;
        char* moved = new char[larger];
        const std::size_t kept = size;
        if (kept > 0)
            std::memcpy(moved, bytes, kept);
        Clear();
        bytes = moved;
        capacity = larger;
        size = kept;
    }
    bytes[size++] = c;
}

void SecretText::Clear()
{
    if (bytes) {
        WipeBytes(bytes, capacity);
        delete[] bytes;
    }
    bytes = nullptr;
    size = 0;
    capacity = 0;
}

bool SecretText::operator==(const SecretText& other) const
{
    return size == other.size && (size == 0 || std::memcmp(bytes, other.bytes, size) == 0);
}
