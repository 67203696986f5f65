#include "sealed/sealed_crypto.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "sealed/locked_bytes.h"
#include "sealed/sealed_format.h"

namespace {

gcry_cipher_hd_t Cipher(void* handle) { return static_cast<gcry_cipher_hd_t>(handle); }

}  // namespace

std::string StartSealedCrypto()
{
    static const std::string failure = [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            return std::string("the crypto library (libgcrypt) is older than the one built with");
        // Keys live in our own locked blocks (sealed/locked_bytes.h); the
        // library's locked pool would need rights a user does not have.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return std::string();
    }();
    return failure;
}

void SealedRandom(unsigned char* bytes, std::size_t size)
{
    gcry_randomize(bytes, size, GCRY_STRONG_RANDOM);
}

void SealedNonce(unsigned char* bytes, std::size_t size)
{
    // The generator's own cost is per call (about 0.2 us), not per byte: a
    // batch drawn at once serves 256 saves, each of its nonces handed out once.
    static std::mutex batchInUse;
    static unsigned char batch[256 * kNonceBytes];
    static std::size_t used = sizeof batch;
    const std::lock_guard<std::mutex> hold(batchInUse);
    while (size > 0) {
        if (used == sizeof batch) {
            gcry_create_nonce(batch, sizeof batch);
            used = 0;
        }
        const std::size_t part = std::min(size, sizeof batch - used);
        std::memcpy(bytes, batch + used, part);
        used += part;
        bytes += part;
        size -= part;
    }
}

bool ScryptDerive(const char* passphrase, std::size_t passphraseSize, const unsigned char* salt,
                  std::size_t saltSize, int logN, int p, unsigned char* key, std::size_t keySize)
{
    if (logN < 1 || logN > 30 || p < 1 || p > 16 || passphraseSize == 0)
        return false;
    // The library takes N as the sub-algorithm and p as the iteration count.
    return gcry_kdf_derive(passphrase, passphraseSize, GCRY_KDF_SCRYPT, 1 << logN, salt, saltSize,
                           static_cast<unsigned long>(p), keySize, key) == 0;
}

void Sha256Of(const void* bytes, std::size_t size, unsigned char digest[32])
{
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest, bytes, size);
}

AeadCipher::AeadCipher(const unsigned char* key)
{
    StartSealedCrypto();
    gcry_cipher_hd_t cipher = nullptr;
    if (gcry_cipher_open(&cipher, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, 0) != 0)
        return;
    if (gcry_cipher_setkey(cipher, key, kSealedKeyBytes) != 0) {
        gcry_cipher_close(cipher);
        return;
    }
    handle = cipher;
}

AeadCipher::~AeadCipher()
{
    if (handle)
        gcry_cipher_close(Cipher(handle));
}

bool AeadCipher::Seal(const unsigned char* nonce, const unsigned char* associated,
                      std::size_t associatedSize, const unsigned char* plain, std::size_t size,
                      unsigned char* out)
{
    if (!handle)
        return false;
    gcry_cipher_hd_t cipher = Cipher(handle);
    return gcry_cipher_reset(cipher) == 0 && gcry_cipher_setiv(cipher, nonce, kNonceBytes) == 0 &&
           gcry_cipher_authenticate(cipher, associated, associatedSize) == 0 &&
           (out == plain ? gcry_cipher_encrypt(cipher, out, size, nullptr, 0)
                         : gcry_cipher_encrypt(cipher, out, size, plain, size)) == 0 &&
           gcry_cipher_gettag(cipher, out + size, kTagBytes) == 0;
}

bool AeadCipher::Open(const unsigned char* nonce, const unsigned char* associated,
                      std::size_t associatedSize, const unsigned char* sealed,
                      std::size_t sealedSize, unsigned char* plain)
{
    if (!handle || sealedSize < kTagBytes)
        return false;
    const std::size_t size = sealedSize - kTagBytes;
    gcry_cipher_hd_t cipher = Cipher(handle);
    const bool opened = gcry_cipher_reset(cipher) == 0 &&
                        gcry_cipher_setiv(cipher, nonce, kNonceBytes) == 0 &&
                        gcry_cipher_authenticate(cipher, associated, associatedSize) == 0 &&
                        gcry_cipher_decrypt(cipher, plain, size, sealed, size) == 0 &&
                        gcry_cipher_checktag(cipher, sealed + size, kTagBytes) == 0;
    if (!opened)
        WipeSecret(plain, size);
    return opened;
}
