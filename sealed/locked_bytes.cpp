#include "sealed/locked_bytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

void WipeSecret(void* bytes, std::size_t size)
{
    volatile unsigned char* at = static_cast<volatile unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        at[i] = 0;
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
