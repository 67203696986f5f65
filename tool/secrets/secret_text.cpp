#include "tool/secrets/secret_text.h"

#include <cstring>

#include "sealed/locked_bytes.h"

void WipeBytes(void* bytes, std::size_t size) { WipeSecret(bytes, size); }

void SecretText::Append(char c)
{
    if (!block || size == block->Size()) {
        // Grows by moving into a new block; the old one wipes itself.
        auto larger = std::make_unique<LockedBytes>(block ? block->Size() * 2 : 256);
        if (size > 0)
            std::memcpy(larger->Data(), block->Data(), size);
        block = std::move(larger);
    }
    block->Data()[size++] = static_cast<unsigned char>(c);
}

void SecretText::Clear()
{
    block.reset();
    size = 0;
}

bool SecretText::operator==(const SecretText& other) const
{
    return size == other.size && (size == 0 || std::memcmp(Data(), other.Data(), size) == 0);
}
