// The few operations a sealed diary needs, all of them libgcrypt's: random
// bytes, scrypt, SHA-256 and ChaCha20-Poly1305 with associated data.
#pragma once

#include <cstddef>
#include <string>

// Starts the library once per process; answers an empty text or why it cannot.
std::string StartSealedCrypto();

// Fills `size` bytes from the library's strong generator: keys and ids.
void SealedRandom(unsigned char* bytes, std::size_t size);
// Fills `size` bytes from the library's nonce generator: unpredictable, never
// repeated, and cheap enough for every save (the strong generator polls the
// system's entropy on Windows at each call).
void SealedNonce(unsigned char* bytes, std::size_t size);

// scrypt with N = 2^logN, r = 8 (the library's fixed r) and `p`, to `keySize`
// bytes. False when the library refuses (not enough memory, say).
bool ScryptDerive(const char* passphrase, std::size_t passphraseSize, const unsigned char* salt,
                  std::size_t saltSize, int logN, int p, unsigned char* key, std::size_t keySize);

void Sha256Of(const void* bytes, std::size_t size, unsigned char digest[32]);

// ChaCha20-Poly1305 under one 256-bit key for many messages, each with its
// own 12-byte nonce and associated data.
class AeadCipher {
public:
    explicit AeadCipher(const unsigned char* key);
    ~AeadCipher();
    AeadCipher(const AeadCipher&) = delete;
    AeadCipher& operator=(const AeadCipher&) = delete;
    bool Ready() const { return handle != nullptr; }

    // Writes `size` bytes of ciphertext and then the 16-byte tag to `out`
    // (which may be `plain` itself: sealed in place).
    bool Seal(const unsigned char* nonce, const unsigned char* associated,
              std::size_t associatedSize, const unsigned char* plain, std::size_t size,
              unsigned char* out);
    // `sealed` is ciphertext and tag; writes `sealedSize - 16` bytes to `plain`
    // only when the tag holds (false otherwise, and `plain` is wiped).
    bool Open(const unsigned char* nonce, const unsigned char* associated,
              std::size_t associatedSize, const unsigned char* sealed, std::size_t sealedSize,
              unsigned char* plain);

private:
    void* handle = nullptr;
};
