// An encrypted backup read as a stream: the age file (armored or not)
// decrypted a chunk at a time and the archive inside handed out file by
// file, each hashed as it passes. No more than a chunk of plain bytes is
// held, and nothing is written anywhere.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/file_handle.h"
#include "tool/age/age_format.h"
#include "tool/age/crypto_primitives.h"
#include "tool/archive/ustar_archive.h"
#include "tool/backup/backup_layout.h"
#include "tool/outcome/exit_status.h"
#include "tool/secrets/secret_text.h"

class EncryptedArchive {
public:
    explicit EncryptedArchive(std::filesystem::path backup);
    ~EncryptedArchive();
    EncryptedArchive(const EncryptedArchive&) = delete;
    EncryptedArchive& operator=(const EncryptedArchive&) = delete;

    // Opens the file and its age header; the passphrase is wiped here. False
    // with Failure() set when it cannot be opened.
    bool Open(SecretText& passphrase);
    // Back to the archive's start, to read it again with the same key.
    bool Restart();
    // The next file of the archive (only files a backup holds, each once, in
    // one folder); false at its end or on a failure.
    bool NextFile(std::string& name, std::uint64_t& size);
    // Up to `size` bytes of the current file: fewer only at its end or on a failure.
    std::size_t Read(void* bytes, std::size_t size);
    // Reads what is left of the current file; false on a failure.
    bool SkipRest();
    // The current file's name, size and SHA-256 once read to its end.
    ManifestFile Hashed() const { return hashed; }

    // What stopped the reading (ExitStatus::Sound while nothing did) and why.
    ExitStatus failure = ExitStatus::Sound;
    std::string failureText;

private:
    struct Piece;
    class Members;
    bool Fail(ExitStatus status, std::string text);
    bool FailWith(const AgeProblem& problem);
    bool Pull();  // decrypts the next chunk into pieces; false when none is left
    void StartOver();

    std::filesystem::path file;
    FileHandle in;
    std::unique_ptr<AgeInput> input;
    std::unique_ptr<AgeReader> age;
    std::unique_ptr<Members> members;
    std::unique_ptr<UstarReader> tar;
    std::deque<Piece> pieces;
    std::vector<unsigned char> chunk;
    bool lastChunkRead = false;
    bool inFile = false;
    std::unique_ptr<Sha256> hash;
    ManifestFile current;
    ManifestFile hashed;
};
