#include "tests/support/simulated_disk.h"

#if defined(__GLIBC__)

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/types.h>

namespace testing_support {

namespace {

SimulatedDisk* activeDisk = nullptr;

// Writes reach the disk in sectors: a write that crosses one may be kept in part.
constexpr long long kSectorBytes = 512;

struct PendingChange {
    bool isCut = false;
    long long offset = 0;  // of the write, or the size cut to
    std::string bytes;
};

void WriteAt(std::string& file, long long offset, const std::string& bytes)
{
    const auto start = static_cast<std::size_t>(offset);
    if (file.size() < start + bytes.size())
        file.resize(start + bytes.size(), '\0');
    file.replace(start, bytes.size(), bytes);
}

void Apply(std::string& file, const PendingChange& change)
{
    if (change.isCut)
        file.resize(static_cast<std::size_t>(change.offset), '\0');
    else
        WriteAt(file, change.offset, change.bytes);
}

}  // namespace

struct SimulatedDisk::Inode {
    std::string visible;
    std::string durable;
    std::vector<PendingChange> pending;  // since the last flush to the disk
};

struct SimulatedDisk::Stream {
    std::shared_ptr<Inode> inode;
    long long position = 0;
    bool append = false;
    bool writable = false;
    const SimulatedDisk* disk = nullptr;
    int generation = 0;
};

struct DiskCallbacks {
    using Stream = SimulatedDisk::Stream;
    using Inode = SimulatedDisk::Inode;

    static bool Alive(const Stream* stream)
    {
        return activeDisk && stream->disk == activeDisk && !activeDisk->powerOff &&
               stream->generation == activeDisk->generation;
    }

    static ssize_t Read(void* cookie, char* buffer, std::size_t size)
    {
        auto* stream = static_cast<Stream*>(cookie);
        if (!Alive(stream) || !activeDisk->Call(DiskCall::Read)) {
            errno = EIO;
            return -1;
        }
        const std::string& file = stream->inode->visible;
        if (stream->position >= static_cast<long long>(file.size()))
            return 0;
        const std::size_t count =
            std::min(size, file.size() - static_cast<std::size_t>(stream->position));
        std::memcpy(buffer, file.data() + stream->position, count);
        stream->position += static_cast<long long>(count);
        return static_cast<ssize_t>(count);
    }

    static ssize_t Write(void* cookie, const char* buffer, std::size_t size)
    {
        auto* stream = static_cast<Stream*>(cookie);
        if (!Alive(stream) || !stream->writable || !activeDisk->Operation()) {
            errno = EIO;
            return -1;
        }
        const bool fails = !activeDisk->Call(DiskCall::Write);
        Inode& inode = *stream->inode;
        if (stream->append)
            stream->position = static_cast<long long>(inode.visible.size());
        const std::string bytes(buffer, fails ? size / 2 : size);
        WriteAt(inode.visible, stream->position, bytes);
        inode.pending.push_back({false, stream->position, bytes});
        stream->position += static_cast<long long>(bytes.size());
        if (fails) {
            errno = EIO;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    static int Seek(void* cookie, off64_t* offset, int whence)
    {
        auto* stream = static_cast<Stream*>(cookie);
        long long base = 0;
        if (whence == SEEK_CUR)
            base = stream->position;
        else if (whence == SEEK_END)
            base = static_cast<long long>(stream->inode->visible.size());
        if (base + *offset < 0) {
            errno = EINVAL;
            return -1;
        }
        stream->position = base + *offset;
        *offset = stream->position;
        return 0;
    }

    static int Close(void* cookie)
    {
        auto* stream = static_cast<Stream*>(cookie);
        const bool fails = activeDisk && Alive(stream) && !activeDisk->Call(DiskCall::Close);
        if (activeDisk) {
            auto& streams = activeDisk->streams;
            for (auto at = streams.begin(); at != streams.end(); ++at) {
                if (at->second == stream) {
                    streams.erase(at);
                    break;
                }
            }
        }
        delete stream;
        return fails ? -1 : 0;
    }

    static std::FILE* Open(const char* name, const char* mode)
    {
        SimulatedDisk& disk = *activeDisk;
        if (disk.powerOff || !disk.Call(DiskCall::Open)) {
            errno = EIO;
            return nullptr;
        }
        auto stream = std::make_unique<Stream>();
        stream->disk = &disk;
        stream->generation = disk.generation;
        stream->append = mode[0] == 'a';
        stream->writable = mode[0] != 'r' || std::strchr(mode, '+');
        auto found = disk.names.find(name);
        if (found == disk.names.end()) {
            if (mode[0] == 'r') {
                errno = ENOENT;
                return nullptr;
            }
            found = disk.names.emplace(name, std::make_shared<Inode>()).first;
        } else if (mode[0] == 'w') {
            if (!disk.Operation()) {
                errno = EIO;
                return nullptr;
            }
            found->second->visible.clear();
            found->second->pending.push_back({true, 0, {}});
        }
        stream->inode = found->second;
        const cookie_io_functions_t functions = {Read, Write, Seek, Close};
        std::FILE* file = fopencookie(stream.get(), mode, functions);
        if (file)
            disk.streams[file] = stream.release();
        return file;
    }

    static Stream* StreamOf(std::FILE* file)
    {
        const auto found = activeDisk->streams.find(file);
        return found == activeDisk->streams.end() ? nullptr : found->second;
    }

    static bool FlushToDisk(std::FILE* file)
    {
        if (std::fflush(file) != 0)
            return false;
        SimulatedDisk& disk = *activeDisk;
        Stream* stream = StreamOf(file);
        if (!stream || !Alive(stream) || !disk.Operation() || !disk.Call(DiskCall::FlushToDisk))
            return false;
        stream->inode->durable = stream->inode->visible;
        stream->inode->pending.clear();
        return true;
    }

    static long long Size(std::FILE* file)
    {
        const Stream* stream = StreamOf(file);
        return stream ? static_cast<long long>(stream->inode->visible.size()) : -1;
    }

    // The folder's names as they stand now reach the disk: new ones, renamed and removed ones.
    static bool FlushFolder(const char*)
    {
        SimulatedDisk& disk = *activeDisk;
        if (!disk.Operation() || !disk.Call(DiskCall::FlushFolder))
            return false;
        disk.durableNames = disk.names;
        return true;
    }

    static bool Cut(std::FILE* file, long long size)
    {
        if (std::fflush(file) != 0)
            return false;
        SimulatedDisk& disk = *activeDisk;
        Stream* stream = StreamOf(file);
        if (!stream || !Alive(stream) || !disk.Operation() || !disk.Call(DiskCall::Cut))
            return false;
        if (size < static_cast<long long>(stream->inode->visible.size()))
            stream->inode->visible.resize(static_cast<std::size_t>(size));
        stream->inode->pending.push_back({true, size, {}});
        return true;
    }

    static bool Replace(const char* from, const char* to)
    {
        SimulatedDisk& disk = *activeDisk;
        if (!disk.Operation() || !disk.Call(DiskCall::Replace))
            return false;
        const auto found = disk.names.find(from);
        if (found == disk.names.end())
            return false;
        const std::shared_ptr<Inode> inode = found->second;
        disk.names.erase(found);
        disk.names[to] = inode;
        // The system's replace flushes the folder before it answers.
        disk.durableNames = disk.names;
        return true;
    }

    // One write, as the system's append makes it: the simulated power cut may then keep it in part.
    static bool Append(std::FILE* file, const void* bytes, std::size_t size)
    {
        if (std::fflush(file) != 0)
            return false;
        Stream* stream = StreamOf(file);
        return stream && stream->append &&
               Write(stream, static_cast<const char*>(bytes), size) == static_cast<ssize_t>(size);
    }

    // Exclusive: a name the disk holds already is never opened.
    static std::FILE* CreateNew(const char* name)
    {
        if (activeDisk->names.count(name) == 1) {
            errno = EEXIST;
            return nullptr;
        }
        return Open(name, "w+b");
    }

    // One process: a lock is always there to take, unless a test fails the call.
    static LockResult Lock(std::FILE* file, long long, LockMode)
    {
        return StreamOf(file) && activeDisk->Call(DiskCall::Lock) ? LockResult::Done
                                                                  : LockResult::Failed;
    }

    // The stream's file is the one the name holds now.
    static bool SameFile(std::FILE* file, const char* name)
    {
        const Stream* stream = StreamOf(file);
        const auto found = activeDisk->names.find(name);
        return !stream || (found != activeDisk->names.end() && found->second == stream->inode);
    }

    static bool Remove(const char* name)
    {
        SimulatedDisk& disk = *activeDisk;
        if (disk.powerOff || !disk.Call(DiskCall::Remove))
            return false;
        return disk.names.erase(name) == 1;
    }
};

SimulatedDisk::SimulatedDisk()
{
    activeDisk = this;
    previousCalls =
        SetDiskCalls({DiskCallbacks::Open, DiskCallbacks::FlushToDisk, DiskCallbacks::Cut,
                      DiskCallbacks::Replace, DiskCallbacks::Remove, DiskCallbacks::Append,
                      DiskCallbacks::Lock, DiskCallbacks::FlushFolder, DiskCallbacks::Size,
                      DiskCallbacks::CreateNew, DiskCallbacks::SameFile});
}

SimulatedDisk::~SimulatedDisk()
{
    SetDiskCalls(previousCalls);
    activeDisk = nullptr;
}

void SimulatedDisk::Put(const std::string& name, const std::string& bytes)
{
    auto inode = std::make_shared<Inode>();
    inode->visible = inode->durable = bytes;
    names[name] = inode;
    durableNames[name] = inode;
}

bool SimulatedDisk::Exists(const std::string& name) const { return names.count(name) == 1; }

std::string SimulatedDisk::Contents(const std::string& name) const
{
    const auto found = names.find(name);
    return found == names.end() ? std::string() : found->second->visible;
}

std::vector<std::string> SimulatedDisk::Temporaries() const
{
    std::vector<std::string> found;
    const std::string suffix = kTemporarySuffix;
    for (const auto& [name, inode] : names)
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(name);
    return found;
}

void SimulatedDisk::FailAt(DiskCall kind, int nth) { failures[kind] = Count(kind) + nth; }

int SimulatedDisk::Count(DiskCall kind) const
{
    const auto found = counts.find(kind);
    return found == counts.end() ? 0 : found->second;
}

void SimulatedDisk::ResetCounts()
{
    counts.clear();
    failures.clear();
}

void SimulatedDisk::CutPowerAfter(int operations) { operationsLeft = operations; }

bool SimulatedDisk::Call(DiskCall kind)
{
    const int number = ++counts[kind];
    const auto failure = failures.find(kind);
    return failure == failures.end() || failure->second != number;
}

bool SimulatedDisk::Operation()
{
    if (powerOff)
        return false;
    if (operationsLeft == 0) {
        powerOff = true;
        return false;
    }
    if (operationsLeft > 0)
        --operationsLeft;
    return true;
}

void SimulatedDisk::RestorePower(std::mt19937& random)
{
    std::map<std::string, std::shared_ptr<Inode>> restored;
    std::map<Inode*, std::shared_ptr<Inode>> rebuilt;
    for (const auto& [name, inode] : durableNames) {
        std::shared_ptr<Inode>& fresh = rebuilt[inode.get()];
        if (!fresh) {
            // Each unflushed change reached the disk or not, in any order; of a
            // write that crosses a sector end any of its sectors may have reached
            // it, a later one without an earlier (the gap then reads as zeros).
            std::vector<PendingChange> pieces;
            for (const PendingChange& change : inode->pending) {
                const int fate = std::uniform_int_distribution<int>(0, 2)(random);
                if (fate == 0)
                    continue;
                if (fate == 1 || change.isCut) {
                    pieces.push_back(change);
                    continue;
                }
                const long long end = change.offset + static_cast<long long>(change.bytes.size());
                for (long long from = change.offset; from < end;) {
                    const long long to =
                        std::min(end, from / kSectorBytes * kSectorBytes + kSectorBytes);
                    if (std::uniform_int_distribution<int>(0, 1)(random) == 1)
                        pieces.push_back(
                            {false, from,
                             change.bytes.substr(static_cast<std::size_t>(from - change.offset),
                                                 static_cast<std::size_t>(to - from))});
                    from = to;
                }
            }
            std::shuffle(pieces.begin(), pieces.end(), random);
            fresh = std::make_shared<Inode>();
            fresh->durable = inode->durable;
            for (const PendingChange& piece : pieces)
                Apply(fresh->durable, piece);
            fresh->visible = fresh->durable;
        }
        restored[name] = fresh;
    }
    names = restored;
    durableNames = restored;
    ++generation;
    powerOff = false;
    operationsLeft = -1;
}

}  // namespace testing_support

#endif
