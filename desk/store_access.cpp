#include "desk/store_access.h"

#include "store/diary_store.h"

std::mutex& StoreInUse()
{
    static std::mutex inUse;
    return inUse;
}

StoreSession::StoreSession() : held(StoreInUse()) {}

StoreSession::~StoreSession() { theDiary.CloseFiles(); }
