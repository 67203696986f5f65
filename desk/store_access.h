// The Desk reads the one store of the tool's engines (theDiary) from the
// threads of its pages' long work: one at a time, each holding this lock for
// as long as it uses the store.
#pragma once

#include <atomic>
#include <mutex>

std::mutex& StoreInUse();

// Holds the store for one piece of work and closes its files after it, so the
// Desk keeps no diary open between its searches (a repair may then run).
// A session given `stop` waits for the store only until `stop` turns true
// (Held() then answers false): a search overtaken by the next keystroke must
// not wait behind a long export.
class StoreSession {
public:
    explicit StoreSession(const std::atomic<bool>* stop = nullptr);
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;
    bool Held() const { return held.owns_lock(); }

private:
    std::unique_lock<std::mutex> held;
};
