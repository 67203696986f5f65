#include "sealed/diary_key.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "sealed/sealed_crypto.h"

namespace {

constexpr int kLowestLogN = 10;  // what a key file may hold (tests use the lowest)
constexpr int kHighestLogN = 22;

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

void DiaryKey::MakeNew()
{
    StartSealedCrypto();
    SealedRandom(key.Data(), key.Size());
    SealedRandom(id, sizeof id);
}

KdfParameters CalibratedKdfParameters()
{
    StartSealedCrypto();
    const int probeLogN = 14;
    const unsigned char salt[kSaltBytes] = {};
    LockedBytes out(kSealedKeyBytes);
    const auto start = std::chrono::steady_clock::now();
    ScryptDerive("calibration", 11, salt, sizeof salt, probeLogN, 1, out.Data(), out.Size());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    KdfParameters parameters;
    // Each step of logN doubles the time; aim at half a second.
    const int steps = seconds > 0 ? static_cast<int>(std::lround(std::log2(0.5 / seconds))) : 6;
    parameters.logN = std::min(20, std::max(15, probeLogN + steps));
    return parameters;
}

std::string WrapDiaryKey(const DiaryKey& key, const char* passphrase, std::size_t passphraseSize,
                         const KdfParameters& parameters)
{
    StartSealedCrypto();
    unsigned char file[kKeyFileBytes] = {};
    std::memcpy(file, kKeyFileMagic, sizeof kKeyFileMagic);
    std::memcpy(file + kKeyFileIdAt, key.Id(), kDiaryIdBytes);
    PutU32(file + kKeyFileLogNAt, static_cast<std::uint32_t>(parameters.logN));
    PutU32(file + kKeyFileRAt, 8);
    PutU32(file + kKeyFilePAt, static_cast<std::uint32_t>(parameters.p));
    SealedRandom(file + kKeyFileSaltAt, kSaltBytes);
    SealedRandom(file + kKeyFileNonceAt, kNonceBytes);

    LockedBytes wrappingKey(kSealedKeyBytes);
    if (parameters.logN < kLowestLogN || parameters.logN > kHighestLogN ||
        !ScryptDerive(passphrase, passphraseSize, file + kKeyFileSaltAt, kSaltBytes,
                      parameters.logN, parameters.p, wrappingKey.Data(), wrappingKey.Size()))
        return std::string();
    AeadCipher cipher(wrappingKey.Data());
    if (!cipher.Seal(file + kKeyFileNonceAt, file, kKeyFileWrappedAt, key.Key(), kSealedKeyBytes,
                     file + kKeyFileWrappedAt))
        return std::string();
    Sha256Of(file, kKeyFileChecksumAt, file + kKeyFileChecksumAt);
    return std::string(reinterpret_cast<const char*>(file), sizeof file);
}

bool KeyFileIntact(const std::string& file)
{
    if (file.size() != kKeyFileBytes || std::memcmp(file.data(), kKeyFileMagic, 8) != 0)
        return false;
    unsigned char digest[32];
    Sha256Of(file.data(), kKeyFileChecksumAt, digest);
    if (std::memcmp(digest, Bytes(file) + kKeyFileChecksumAt, sizeof digest) != 0)
        return false;
    const std::uint32_t logN = GetU32(Bytes(file) + kKeyFileLogNAt);
    const std::uint32_t r = GetU32(Bytes(file) + kKeyFileRAt);
    const std::uint32_t p = GetU32(Bytes(file) + kKeyFilePAt);
    return logN >= kLowestLogN && logN <= kHighestLogN && r == 8 && p >= 1 && p <= 16;
}

KdfParameters KeyFileParameters(const std::string& file)
{
    KdfParameters parameters;
    parameters.logN = static_cast<int>(GetU32(Bytes(file) + kKeyFileLogNAt));
    parameters.p = static_cast<int>(GetU32(Bytes(file) + kKeyFilePAt));
    return parameters;
}

KeyFileOutcome OpenKeyFile(const std::string& file, const char* passphrase,
                           std::size_t passphraseSize, DiaryKey& key)
{
    StartSealedCrypto();
    if (!KeyFileIntact(file))
        return KeyFileOutcome::Damaged;
    const unsigned char* bytes = Bytes(file);
    const KdfParameters parameters = KeyFileParameters(file);
    LockedBytes wrappingKey(kSealedKeyBytes);
    if (passphraseSize == 0)
        return KeyFileOutcome::WrongPassphrase;
    if (!ScryptDerive(passphrase, passphraseSize, bytes + kKeyFileSaltAt, kSaltBytes,
                      parameters.logN, parameters.p, wrappingKey.Data(), wrappingKey.Size()))
        return KeyFileOutcome::CannotDerive;
    AeadCipher cipher(wrappingKey.Data());
    if (!cipher.Open(bytes + kKeyFileNonceAt, bytes, kKeyFileWrappedAt, bytes + kKeyFileWrappedAt,
                     kSealedKeyBytes + kTagBytes, key.Key()))
        return KeyFileOutcome::WrongPassphrase;
    std::memcpy(key.Id(), bytes + kKeyFileIdAt, kDiaryIdBytes);
    return KeyFileOutcome::Opened;
}
