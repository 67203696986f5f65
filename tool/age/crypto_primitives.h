// The primitives the age format is built from, all taken from libgcrypt:
// SHA-256, HMAC-SHA-256, HKDF-SHA-256 (RFC 5869, from the library's HMAC),
// scrypt and ChaCha20-Poly1305.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Digest = std::array<unsigned char, 32>;
using SymmetricKey = std::array<unsigned char, 32>;

constexpr std::size_t kPolyTagLength = 16;
constexpr std::size_t kChaChaNonceLength = 12;

// Starts the library once per process; answers an empty text or why it cannot.
std::string StartCryptoLibrary();

// SHA-256 of bytes handed over in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Add(const void* bytes, std::size_t size);
    Digest Finish();  // once

private:
    void* handle = nullptr;
};

std::string HexText(const unsigned char* bytes, std::size_t size);

Digest HmacSha256(const unsigned char* key, std::size_t keySize, const void* bytes,
                  std::size_t size);

// HKDF-Extract with `salt`, then HKDF-Expand with `info` to 32 bytes.
SymmetricKey HkdfSha256(const unsigned char* ikm, std::size_t ikmSize, const unsigned char* salt,
                        std::size_t saltSize, const std::string& info);

// scrypt with N = 2^logN, r = 8, p = 1, 32 bytes. False when the library
// refuses (e.g. not enough memory).
bool ScryptKey(const char* passphrase, std::size_t passphraseSize, const unsigned char* salt,
               std::size_t saltSize, int logN, SymmetricKey& key);

// ChaCha20-Poly1305 with one key for many messages, each with its own nonce.
class ChaChaPoly {
public:
    explicit ChaChaPoly(const SymmetricKey& key);
    ~ChaChaPoly();
    ChaChaPoly(const ChaChaPoly&) = delete;
    ChaChaPoly& operator=(const ChaChaPoly&) = delete;

    // Writes `size` bytes of ciphertext and then the 16-byte tag to `out`.
    bool Seal(const unsigned char* nonce, const unsigned char* plain, std::size_t size,
              unsigned char* out);
    // `sealed` is ciphertext and tag; writes `sealedSize - 16` bytes to `plain`
    // only when the tag holds (false otherwise, and `plain` is wiped).
    bool Open(const unsigned char* nonce, const unsigned char* sealed, std::size_t sealedSize,
              unsigned char* plain);

private:
    void* handle = nullptr;
};
