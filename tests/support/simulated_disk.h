// A disk in memory beneath the store, the settings file and the export (glibc
// only: its streams are built with fopencookie). It counts every call, fails the
// one a test names, and can lose its power: what then survives is what was
// flushed to the disk, plus any subset of the later writes' 512-byte sectors in
// any order, under the names the folder held when it was last flushed.
#pragma once

#include <cstdio>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store/system_seams.h"

namespace testing_support {

enum class DiskCall {
    Open,
    Read,
    Write,
    FlushToDisk,
    Close,
    Cut,
    Replace,
    Remove,
    Lock,
    FlushFolder
};

class SimulatedDisk {
public:
    SimulatedDisk();  // empty, and in use by the core until destroyed
    ~SimulatedDisk();
    SimulatedDisk(const SimulatedDisk&) = delete;
    SimulatedDisk& operator=(const SimulatedDisk&) = delete;

    // A file already on the disk (flushed), as an earlier run left it.
    void Put(const std::string& name, const std::string& bytes);
    bool Exists(const std::string& name) const;
    std::string Contents(const std::string& name) const;  // as a reader sees it now
    // Names that end as the new copies written beside a file do (kTemporarySuffix).
    std::vector<std::string> Temporaries() const;

    // The `nth` call of `kind` from now on fails (a write stores half its bytes first).
    void FailAt(DiskCall kind, int nth);
    int Count(DiskCall kind) const;
    void ResetCounts();

    // The power goes after `operations` more writes, flushes, cuts and replaces:
    // the call that would be one more fails, and so does every call after it.
    void CutPowerAfter(int operations);
    bool PowerIsOff() const { return powerOff; }
    // The disk as it is when the power comes back; streams opened before stay dead.
    void RestorePower(std::mt19937& random);

    struct Inode;
    struct Stream;

private:
    friend struct DiskCallbacks;
    bool Call(DiskCall kind);  // counts the call; false when it must fail
    bool Operation();          // one step towards a power cut; false once it is off

    std::map<std::string, std::shared_ptr<Inode>> names;         // as readers see them
    std::map<std::string, std::shared_ptr<Inode>> durableNames;  // as the disk holds them
    std::map<std::FILE*, Stream*> streams;                       // open ones
    std::map<DiskCall, int> counts;
    std::map<DiskCall, int> failures;
    int operationsLeft = -1;  // -1: no cut planned
    bool powerOff = false;
    int generation = 0;  // streams of an earlier generation were cut off by the power
    DiskCalls previousCalls{};
};

}  // namespace testing_support

#endif
