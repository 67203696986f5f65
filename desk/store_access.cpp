#include "desk/store_access.h"

#include <chrono>
#include <thread>

#include "store/diary_store.h"

std::mutex& StoreInUse()
{
    static std::mutex inUse;
    return inUse;
}

StoreSession::StoreSession(const std::atomic<bool>* stop) : held(StoreInUse(), std::defer_lock)
{
    if (!stop) {
        held.lock();
        return;
    }
    while (!held.try_lock()) {
        if (stop->load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

StoreSession::~StoreSession()
{
    if (held.owns_lock())
        theDiary.CloseFiles();
}
