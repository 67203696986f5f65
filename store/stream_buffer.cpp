#include "store/stream_buffer.h"

#include <new>

AlignedBlock::AlignedBlock(std::size_t size)
    : bytes(static_cast<char*>(::operator new (size, std::align_val_t{kPageBytes}, std::nothrow))),
      length(size)
{}

void AlignedBlock::Release::operator()(char* memory) const
{
    ::operator delete (memory, std::align_val_t{kPageBytes});
}

AlignedBlock GiveStreamBuffer(std::FILE* file)
{
    AlignedBlock buffer(kStreamBufferBytes);
    if (!file || buffer.size() == 0 ||
        std::setvbuf(file, buffer.data(), _IOFBF, buffer.size()) != 0)
        return AlignedBlock();
    return buffer;
}
