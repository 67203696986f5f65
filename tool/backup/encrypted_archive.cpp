#include "tool/backup/encrypted_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/system_seams.h"
#include "tool/age/age_armor.h"
#include "tool/backup/hashed_files.h"
#include "tool/files/plain_file.h"
#include "tool/text/number_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderOfLooseFiles = "backup";

bool IsSafeFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.size() < 100 &&
           name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

struct EncryptedArchive::Piece {
    enum class Kind { Start, Bytes, End } kind;
    std::string name;
    std::uint64_t size = 0;
    std::vector<unsigned char> bytes;
};

// What the archive holds, checked as it comes: one folder and in it only the
// files a backup holds, each once (the folder's name is only looked at).
class EncryptedArchive::Members : public UstarVisitor {
public:
    explicit Members(std::deque<Piece>& into) : pieces(into) {}

    std::string Folder(const std::string& name) override { return TakeTop(name); }

    std::string StartFile(const std::string& name, std::uint64_t size) override
    {
        // A backup folder packed from inside ("tar -C Tarnwell-... -cf x.tar .") has no folder.
        const std::size_t slash = name.find('/');
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        const std::string folder =
            slash == std::string::npos ? std::string(kFolderOfLooseFiles) : name.substr(0, slash);
        if ((!IsBackupDiaryFile(base) && base != kManifestFile) || !seen.insert(base).second)
            return Unexpected("the file " + name);
        if (std::string refused = TakeTop(folder); !refused.empty())
            return refused;
        pieces.push_back({Piece::Kind::Start, base, size, {}});
        return {};
    }

    std::string FileBytes(const unsigned char* bytes, std::size_t size) override
    {
        pieces.push_back(
            {Piece::Kind::Bytes, {}, 0, std::vector<unsigned char>(bytes, bytes + size)});
        return {};
    }

    std::string EndFile() override
    {
        pieces.push_back({Piece::Kind::End, {}, 0, {}});
        return {};
    }

    bool notABackup = false;

private:
    std::string TakeTop(const std::string& name)
    {
        if (!top.empty())
            return name == top ? "" : Unexpected("a second folder " + name);
        if (!IsSafeFolderName(name))
            return Unexpected("the folder " + name);
        top = name;
        return {};
    }
    std::string Unexpected(const std::string& what)
    {
        notABackup = true;
        return "not a Tarnwell backup: the archive inside holds " + what;
    }

    std::deque<Piece>& pieces;
    std::string top;
    std::set<std::string> seen;
};

EncryptedArchive::EncryptedArchive(fs::path backup) : file(std::move(backup)) {}

EncryptedArchive::~EncryptedArchive()
{
    for (Piece& piece : pieces)
        WipeBytes(piece.bytes.data(), piece.bytes.size());
}

bool EncryptedArchive::Fail(ExitStatus status, std::string text)
{
    if (failure == ExitStatus::Sound) {
        failure = status;
        failureText = std::move(text);
    }
    return false;
}

bool EncryptedArchive::FailWith(const AgeProblem& problem)
{
    return Fail(problem.fault == AgeFault::Damaged ? ExitStatus::Problems : ExitStatus::CannotRun,
                file.string() + ": " + problem.message);
}

bool EncryptedArchive::Open(SecretText& passphrase)
{
    if (std::string failed = StartCryptoLibrary(); !failed.empty()) {
        passphrase.Clear();
        return Fail(ExitStatus::CannotRun, failed);
    }
    std::string refusal;
    errno = 0;
    in.reset(OpenPlainFile(file.string().c_str(), refusal));
    if (!refusal.empty()) {
        passphrase.Clear();
        return Fail(ExitStatus::CannotRun, NotPlainFailure(file, refusal));
    }
    if (!in) {
        passphrase.Clear();
        return Fail(ExitStatus::CannotRun, PathFailure(file, "open it", errno));
    }
    if (IsArmoredAge(in.get()))
        input = std::make_unique<ArmoredAgeInput>(in.get());
    else
        input = std::make_unique<FileAgeInput>(in.get());
    age = std::make_unique<AgeReader>(*input);
    const AgeProblem problem = age->Open(passphrase.Data(), passphrase.Size());
    passphrase.Clear();
    if (problem)
        return FailWith(problem);
    StartOver();
    return true;
}

void EncryptedArchive::StartOver()
{
    for (Piece& piece : pieces)
        WipeBytes(piece.bytes.data(), piece.bytes.size());
    pieces.clear();
    members = std::make_unique<Members>(pieces);
    tar = std::make_unique<UstarReader>(*members);
    lastChunkRead = false;
    inFile = false;
    hash.reset();
}

bool EncryptedArchive::Restart()
{
    if (failure != ExitStatus::Sound || !age)
        return false;
    if (const AgeProblem problem = age->Restart())
        return FailWith(problem);
    StartOver();
    return true;
}

bool EncryptedArchive::Pull()
{
    if (lastChunkRead || failure != ExitStatus::Sound)
        return false;
    if (const AgeProblem problem = age->NextChunk(chunk, lastChunkRead))
        return FailWith(problem);
    // Every byte here passed its chunk's authentication: an archive that cannot
    // be read was written so (by another tar), not damaged since.
    std::string failed = tar->Feed(chunk.data(), chunk.size());
    WipeBytes(chunk.data(), chunk.size());
    if (failed.empty() && lastChunkRead)
        failed = tar->Finish();
    if (!failed.empty())
        return Fail(ExitStatus::CannotRun,
                    members->notABackup ? failed : "unreadable: the archive inside: " + failed);
    return true;
}

std::size_t EncryptedArchive::Read(void* bytes, std::size_t size)
{
    auto* to = static_cast<unsigned char*>(bytes);
    std::size_t given = 0;
    while (inFile && given < size) {
        if (pieces.empty()) {
            if (!Pull())
                break;
            continue;
        }
        Piece& piece = pieces.front();
        if (piece.kind == Piece::Kind::End) {
            const Digest digest = hash->Finish();
            hash.reset();
            hashed = current;
            hashed.sha256 = HexText(digest.data(), digest.size());
            inFile = false;
            pieces.pop_front();
            break;
        }
        const std::size_t taken = std::min(size - given, piece.bytes.size());
        std::memcpy(to + given, piece.bytes.data(), taken);
        hash->Add(piece.bytes.data(), taken);
        current.size += taken;
        given += taken;
        WipeBytes(piece.bytes.data(), taken);
        piece.bytes.erase(piece.bytes.begin(),
                          piece.bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        if (piece.bytes.empty())
            pieces.pop_front();
    }
    return given;
}

bool EncryptedArchive::SkipRest()
{
    unsigned char passed[16384];
    while (inFile) {
        const std::size_t got = Read(passed, sizeof passed);
        WipeBytes(passed, got);
        if (got == 0 && inFile)
            return false;
    }
    return failure == ExitStatus::Sound;
}

bool EncryptedArchive::NextFile(std::string& name, std::uint64_t& size)
{
    if (!SkipRest())
        return false;
    while (pieces.empty()) {
        if (!Pull())
            return false;
    }
    Piece start = std::move(pieces.front());
    pieces.pop_front();
    name = start.name;
    size = start.size;
    current = {start.name, 0, ""};
    hash = std::make_unique<Sha256>();
    inFile = true;
    return true;
}
