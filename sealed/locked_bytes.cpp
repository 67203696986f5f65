#include "sealed/locked_bytes.h"

#include <cstring>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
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

namespace {

// Whole pages of their own: a lock is per page and does not stack, so a block
// sharing a page with another would unlock that one when it is given back.
std::size_t WholePages(std::size_t size)
{
#ifdef _WIN32
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
#else
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
    return (size + page - 1) / page * page;
}

}  // namespace

LockedBytes::LockedBytes(std::size_t bytesWanted)
    : size(bytesWanted), pages(WholePages(bytesWanted > 0 ? bytesWanted : 1))
{
#ifdef _WIN32
    bytes = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, pages, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!bytes)
        throw std::bad_alloc();
    locked = VirtualLock(bytes, pages) != 0;
#else
    void* mapped = mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    bytes = static_cast<unsigned char*>(mapped);
    locked = mlock(bytes, pages) == 0;
#endif
}

LockedBytes::~LockedBytes()
{
    WipeSecret(bytes, pages);
#ifdef _WIN32
    if (locked)
        VirtualUnlock(bytes, pages);
    VirtualFree(bytes, 0, MEM_RELEASE);
#else
    if (locked)
        munlock(bytes, pages);
    munmap(bytes, pages);
#endif
}
