#include "sealed/locked_bytes.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

void WipeSecret(void* bytes, std::size_t size)
{
    if (size == 0)
        return;
    std::memset(bytes, 0, size);
    // The compiler must assume the zeros are read, so it keeps the memset
    // (a byte-wise volatile loop did the same at a tenth of the speed).
    __asm__ __volatile__("" : : "r"(bytes) : "memory");
}

LockedBytes::LockedBytes(std::size_t bytesWanted)
    : bytes(new unsigned char[bytesWanted]()), size(bytesWanted)
{
#ifdef _WIN32
    locked = VirtualLock(bytes, size) != 0;
#else
    locked = mlock(bytes, size) == 0;
#endif
}

LockedBytes::~LockedBytes()
{
    WipeSecret(bytes, size);
#ifdef _WIN32
    if (locked)
        VirtualUnlock(bytes, size);
#else
    if (locked)
        munlock(bytes, size);
#endif
    delete[] bytes;
}
