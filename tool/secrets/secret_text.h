// A passphrase in memory: one block that is wiped before it is given back, and
// never copied into a std::string (whose growth would leave copies behind).
#pragma once

#include <cstddef>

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

    const char* Data() const { return bytes; }
    std::size_t Size() const { return size; }
    bool Empty() const { return size == 0; }
    bool operator==(const SecretText& other) const;

private:
    char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};
