// A passphrase in memory: one block kept out of the swap file where the system
// allows it, wiped before it is given back, and never copied into a
// std::string (whose growth would leave copies behind).
#pragma once

#include <cstddef>
#include <memory>

#include "sealed/locked_bytes.h"

// Overwrites `size` bytes with zeros in a way the compiler may not drop.
void WipeBytes(void* bytes, std::size_t size);

class SecretText {
public:
    SecretText() = default;
    ~SecretText() { Clear(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    void Append(char c);
    void Clear();  // wipes and frees the block

    const char* Data() const
    {
        return block ? reinterpret_cast<const char*>(block->Data()) : nullptr;
    }
    std::size_t Size() const { return size; }
    bool Empty() const { return size == 0; }
    bool operator==(const SecretText& other) const;

private:
    std::unique_ptr<LockedBytes> block;
    std::size_t size = 0;
};
