#include "tool/age/crypto_primitives.h"

#include <gcrypt.h>

#include "tool/secrets/secret_text.h"

namespace {

gcry_md_hd_t Md(void* handle) { return static_cast<gcry_md_hd_t>(handle); }
gcry_cipher_hd_t Cipher(void* handle) { return static_cast<gcry_cipher_hd_t>(handle); }

}  // namespace

std::string StartCryptoLibrary()
{
    static const std::string failure = [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            return std::string("the crypto library (libgcrypt) is older than the one built with");
        // Keys live in ordinary memory that we wipe ourselves; the library's
        // locked pool would need rights a user does not have.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return std::string();
    }();
    return failure;
}

Sha256::Sha256()
{
    gcry_md_hd_t md = nullptr;
    gcry_md_open(&md, GCRY_MD_SHA256, 0);
    handle = md;
}

Sha256::~Sha256() { gcry_md_close(Md(handle)); }

void Sha256::Add(const void* bytes, std::size_t size) { gcry_md_write(Md(handle), bytes, size); }

Digest Sha256::Finish()
{
    Digest digest{};
    if (const unsigned char* result = gcry_md_read(Md(handle), GCRY_MD_SHA256))
        std::copy(result, result + digest.size(), digest.begin());
    return digest;
}

std::string HexText(const unsigned char* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

Digest HmacSha256(const unsigned char* key, std::size_t keySize, const void* bytes,
                  std::size_t size)
{
    Digest digest{};
    gcry_md_hd_t md = nullptr;
    if (gcry_md_open(&md, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0)
        return digest;
    // An empty HMAC key is the same as a block of zeros; the library wants at least one byte.
    const unsigned char zeros[32] = {};
    if (keySize == 0)
        gcry_md_setkey(md, zeros, sizeof zeros);
    else
        gcry_md_setkey(md, key, keySize);
    gcry_md_write(md, bytes, size);
    if (const unsigned char* result = gcry_md_read(md, GCRY_MD_SHA256))
        std::copy(result, result + digest.size(), digest.begin());
    gcry_md_close(md);
    return digest;
}

SymmetricKey HkdfSha256(const unsigned char* ikm, std::size_t ikmSize, const unsigned char* salt,
                        std::size_t saltSize, const std::string& info)
{
    // Extract: PRK = HMAC(salt, IKM). Expand to one block: T(1) = HMAC(PRK, info || 0x01).
    Digest prk = HmacSha256(salt, saltSize, ikm, ikmSize);
    std::string block = info;
    block += '\x01';
    SymmetricKey key = HmacSha256(prk.data(), prk.size(), block.data(), block.size());
    WipeBytes(prk.data(), prk.size());
    return key;
}

bool ScryptKey(const char* passphrase, std::size_t passphraseSize, const unsigned char* salt,
               std::size_t saltSize, int logN, SymmetricKey& key)
{
    if (logN < 1 || logN > 30 || passphraseSize == 0)
        return false;
    // For scrypt the library takes N as the sub-algorithm and p as the
    // iteration count; r is fixed at 8.
    return gcry_kdf_derive(passphrase, passphraseSize, GCRY_KDF_SCRYPT, 1 << logN, salt, saltSize,
                           1, key.size(), key.data()) == 0;
}

ChaChaPoly::ChaChaPoly(const SymmetricKey& key)
{
    gcry_cipher_hd_t cipher = nullptr;
    if (gcry_cipher_open(&cipher, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, 0) != 0)
        return;
    if (gcry_cipher_setkey(cipher, key.data(), key.size()) != 0) {
        gcry_cipher_close(cipher);
        return;
    }
    handle = cipher;
}

ChaChaPoly::~ChaChaPoly()
{
    if (handle)
        gcry_cipher_close(Cipher(handle));
}

bool ChaChaPoly::Seal(const unsigned char* nonce, const unsigned char* plain, std::size_t size,
                      unsigned char* out)
{
    gcry_cipher_hd_t cipher = Cipher(handle);
    return cipher && gcry_cipher_setiv(cipher, nonce, kChaChaNonceLength) == 0 &&
           gcry_cipher_final(cipher) == 0 &&
           gcry_cipher_encrypt(cipher, out, size, plain, size) == 0 &&
           gcry_cipher_gettag(cipher, out + size, kPolyTagLength) == 0;
}

bool ChaChaPoly::Open(const unsigned char* nonce, const unsigned char* sealed,
                      std::size_t sealedSize, unsigned char* plain)
{
    gcry_cipher_hd_t cipher = Cipher(handle);
    if (!cipher || sealedSize < kPolyTagLength)
        return false;
    const std::size_t size = sealedSize - kPolyTagLength;
    const bool opened = gcry_cipher_setiv(cipher, nonce, kChaChaNonceLength) == 0 &&
                        gcry_cipher_final(cipher) == 0 &&
                        gcry_cipher_decrypt(cipher, plain, size, sealed, size) == 0 &&
                        gcry_cipher_checktag(cipher, sealed + size, kPolyTagLength) == 0;
    if (!opened)
        WipeBytes(plain, size);
    return opened;
}
