#include "tool/age/scrypt_stanza.h"

#include <algorithm>
#include <cstring>

#include "tool/age/base64_raw.h"
#include "tool/secrets/secret_text.h"

namespace {

constexpr const char* kScryptLabel = "age-encryption.org/v1/scrypt";
constexpr std::size_t kWrappedKeySize = 16 + kPolyTagLength;

SymmetricKey WrapKey(const char* passphrase, std::size_t size, const ScryptSalt& salt,
                     int workFactor, bool& derived)
{
    std::vector<unsigned char> labelledSalt(kScryptLabel, kScryptLabel + std::strlen(kScryptLabel));
    labelledSalt.insert(labelledSalt.end(), salt.begin(), salt.end());
    SymmetricKey key{};
    derived =
        ScryptKey(passphrase, size, labelledSalt.data(), labelledSalt.size(), workFactor, key);
    return key;
}

// The wrapping key seals one message only, so its nonce is all zeros.
const std::array<unsigned char, kChaChaNonceLength> kZeroNonce{};

// Decimal without a leading zero, as the format writes it.
bool IsWorkFactorText(const std::string& text)
{
    return !text.empty() && text.size() <= 2 && text[0] >= '1' && text[0] <= '9' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string WrapWithPassphrase(const char* passphrase, std::size_t size, const ScryptSalt& salt,
                               int workFactor, const AgeFileKey& fileKey, AgeStanza& stanza)
{
    bool derived = false;
    SymmetricKey wrapKey = WrapKey(passphrase, size, salt, workFactor, derived);
    if (!derived)
        return "cannot derive the key from the passphrase (scrypt refused: not enough memory?)";
    std::array<unsigned char, kWrappedKeySize> body{};
    ChaChaPoly wrap(wrapKey);
    WipeBytes(wrapKey.data(), wrapKey.size());
    if (!wrap.Seal(kZeroNonce.data(), fileKey.data(), fileKey.size(), body.data()))
        return "the crypto library cannot encrypt";
    stanza.arguments = {"scrypt", EncodeBase64Raw(salt.data(), salt.size()),
                        std::to_string(workFactor)};
    stanza.bodyText = EncodeBase64Raw(body.data(), body.size());
    return {};
}

AgeProblem ReadScryptStanza(const std::vector<AgeStanza>& stanzas, ScryptStanza& scrypt)
{
    // A passphrase stanza must stand alone: mixed with others it could not
    // promise that whoever wrote the file knew the passphrase.
    const std::string& type = stanzas[0].arguments[0];
    if (type != "scrypt" || stanzas.size() != 1) {
        for (const AgeStanza& stanza : stanzas) {
            if (stanza.arguments[0] == "scrypt")
                return MakeAgeProblem(AgeFault::Damaged,
                                      "damaged: a passphrase stanza beside other stanzas");
        }
        return MakeAgeProblem(
            AgeFault::Unsupported,
            "encrypted to a key (" + type + "), not with a passphrase: open it with age");
    }
    const std::vector<std::string>& arguments = stanzas[0].arguments;
    std::vector<unsigned char> salt;
    if (arguments.size() != 3 || !DecodeBase64Raw(arguments[1], salt) ||
        salt.size() != scrypt.salt.size() || !IsWorkFactorText(arguments[2]) ||
        !DecodeBase64Raw(stanzas[0].bodyText, scrypt.wrappedKey) ||
        scrypt.wrappedKey.size() != kWrappedKeySize)
        return MakeAgeProblem(AgeFault::Damaged,
                              "damaged: the passphrase stanza is not as the format has it");
    std::copy(salt.begin(), salt.end(), scrypt.salt.begin());
    scrypt.workFactor = std::stoi(arguments[2]);
    if (scrypt.workFactor > kMaxWorkFactor)
        return MakeAgeProblem(AgeFault::Unsupported,
                              "asks for a work factor of 2^" + arguments[2] + ", more than the 2^" +
                                  std::to_string(kMaxWorkFactor) + " this tool accepts");
    return {};
}

AgeProblem UnwrapWithPassphrase(const ScryptStanza& scrypt, const char* passphrase,
                                std::size_t size, AgeFileKey& fileKey)
{
    bool derived = false;
    SymmetricKey wrapKey = WrapKey(passphrase, size, scrypt.salt, scrypt.workFactor, derived);
    if (!derived)
        return MakeAgeProblem(AgeFault::Unsupported,
                              "cannot derive the key (scrypt refused: not enough memory?)");
    ChaChaPoly wrap(wrapKey);
    WipeBytes(wrapKey.data(), wrapKey.size());
    // A changed salt, work factor or wrapped key looks exactly like another passphrase.
    if (!wrap.Open(kZeroNonce.data(), scrypt.wrappedKey.data(), scrypt.wrappedKey.size(),
                   fileKey.data()))
        return MakeAgeProblem(
            AgeFault::WrongPassphrase,
            "wrong passphrase (or the passphrase stanza of its header is damaged)");
    return {};
}
