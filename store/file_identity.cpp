/*
 * Fills an identity from the handle or descriptor beneath the stream, so the stream's position and
 * buffer stay as they were; each early return hands back the defaults, whose size of -1 means
 * unknown.
 */
#include "store/file_identity.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

FileIdentity SystemIdentifyFile(std::FILE* file)
{
    FileIdentity identity;
    if (!file)
        return identity;
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
        return identity;
    identity.volume = information.dwVolumeSerialNumber;
    // Widened to 64 bits before the shift, which a 32-bit value could not take: halves 1 and 2
    // give 0x100000002.
    identity.number = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    identity.size = static_cast<std::int64_t>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                              information.nFileSizeLow);
#else
    struct stat status {};
    if (fstat(fileno(file), &status) != 0)
        return identity;
    identity.volume = status.st_dev;
    identity.number = status.st_ino;
    identity.size = status.st_size;
#endif
    return identity;
}
