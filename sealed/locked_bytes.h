// A small block of secret bytes (a key, a passphrase) on pages of its own,
// kept out of the swap file where the system allows it (mlock, VirtualLock)
// and wiped before it is given back. Never copied.
#pragma once

#include <cstddef>

// Overwrites `size` bytes with zeros in a way the compiler may not drop.
void WipeSecret(void* bytes, std::size_t size);

class LockedBytes {
public:
    explicit LockedBytes(std::size_t size);
    ~LockedBytes();
    LockedBytes(const LockedBytes&) = delete;
    LockedBytes& operator=(const LockedBytes&) = delete;

    unsigned char* Data() { return bytes; }
    const unsigned char* Data() const { return bytes; }
    std::size_t Size() const { return size; }
    // Whether the system keeps the block out of the swap (a user may lack the right).
    bool Locked() const { return locked; }

private:
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t pages = 0;  // bytes held: whole pages
    bool locked = false;
};
