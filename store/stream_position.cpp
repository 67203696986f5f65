#include "store/stream_position.h"

bool SeekStreamTo(std::FILE* file, std::int64_t position)
{
#ifdef _WIN32
    return _fseeki64(file, position, SEEK_SET) == 0;
#else
    return fseeko(file, position, SEEK_SET) == 0;
#endif
}

std::int64_t StreamSize(std::FILE* file)
{
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    return _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    return ftello(file);
#endif
}
