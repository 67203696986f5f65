// What a backup is made of: its name (the moment it was taken), the diary's
// files, and MANIFEST.txt with each file's size and SHA-256 and the number of
// entries. A plain backup is the folder; an encrypted one is a ustar archive
// of that folder, encrypted in the age format.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

constexpr const char* kManifestFile = "MANIFEST.txt";
constexpr const char* kEncryptedSuffix = ".tar.age";

// The diary's files a backup copies, in the order it copies them (the
// settings file only when there is one, the key file only of a sealed diary).
const std::vector<std::string>& BackupDiaryFiles();
bool IsBackupDiaryFile(const std::string& name);

// "Tarnwell-2026-12-25-081502" for that local time.
std::string BackupName(std::time_t when);
// A folder or file this tool makes in DEST: the name, or the name and ".tar.age".
bool IsBackupName(const std::string& name);

struct ManifestFile {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hex digits
};

struct Manifest {
    std::int64_t entries = 0;
    // What check found in the copy: more than none only in a backup taken with --anyway.
    std::int64_t problems = 0;
    std::vector<ManifestFile> files;
};

std::string ManifestText(const Manifest& manifest);
// False, with the line that is wrong in `why`, when the text is not one ManifestText writes.
bool ParseManifest(const std::string& text, Manifest& manifest, std::string& why);
