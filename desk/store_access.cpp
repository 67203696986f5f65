#include "desk/store_access.h"

std::mutex& StoreInUse()
{
    static std::mutex inUse;
    return inUse;
}
