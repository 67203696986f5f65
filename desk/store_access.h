// The Desk reads the one store of the tool's engines (theDiary) from the
// threads of its pages' long work: one at a time, each holding this lock for
// as long as it uses the store.
#pragma once

#include <mutex>

std::mutex& StoreInUse();

// Holds the store for one piece of work and closes its files after it, so the
// Desk keeps no diary open between its searches (a repair may then run).
class StoreSession {
public:
    StoreSession();
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

private:
    std::lock_guard<std::mutex> held;
};
