#include "tool/age/age_format.h"

#include <algorithm>
#include <cstring>

#include "tool/age/base64_raw.h"
#include "tool/secrets/secret_text.h"
#include "tool/secrets/system_random.h"

namespace {

constexpr const char* kVersionLine = "age-encryption.org/v1";
constexpr const char* kVersionPrefix = "age-encryption.org/";
constexpr const char* kScryptLabel = "age-encryption.org/v1/scrypt";
constexpr std::size_t kSealedChunkSize = kAgeChunkSize + kPolyTagLength;
constexpr std::size_t kBodyLineLength = 64;
// Far more than any header we can open needs; a bound for damaged input.
constexpr std::size_t kMaxHeaderSize = 16 * 1024;

using ChunkNonce = std::array<unsigned char, kChaChaNonceLength>;

// An 11-byte big-endian counter, then 1 for the final chunk and 0 before it.
ChunkNonce NonceOfChunk(std::uint64_t counter, bool last)
{
    ChunkNonce nonce{};
    for (int i = 10; i >= 3; --i) {
        nonce[static_cast<std::size_t>(i)] = static_cast<unsigned char>(counter & 0xFF);
        counter >>= 8;
    }
    nonce[11] = last ? 1 : 0;
    return nonce;
}

SymmetricKey WrapKey(const char* passphrase, std::size_t size, const unsigned char* salt,
                     int workFactor, bool& derived)
{
    std::vector<unsigned char> labelledSalt(kScryptLabel, kScryptLabel + std::strlen(kScryptLabel));
    labelledSalt.insert(labelledSalt.end(), salt, salt + 16);
    SymmetricKey key{};
    derived =
        ScryptKey(passphrase, size, labelledSalt.data(), labelledSalt.size(), workFactor, key);
    return key;
}

SymmetricKey FileKeyDerived(const std::array<unsigned char, 16>& fileKey, const unsigned char* salt,
                            std::size_t saltSize, const char* info)
{
    return HkdfSha256(fileKey.data(), fileKey.size(), salt, saltSize, info);
}

Digest HeaderMac(const std::array<unsigned char, 16>& fileKey, const std::string& header)
{
    SymmetricKey key = FileKeyDerived(fileKey, nullptr, 0, "header");
    const Digest mac = HmacSha256(key.data(), key.size(), header.data(), header.size());
    WipeBytes(key.data(), key.size());
    return mac;
}

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    unsigned char difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

AgeProblem Problem(AgeFault fault, std::string message) { return {fault, std::move(message)}; }

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

bool IsWorkFactorText(const std::string& text)
{
    return !text.empty() && text.size() <= 2 && text[0] >= '1' && text[0] <= '9' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool DrawAgeRandomParts(AgeRandomParts& parts)
{
    return SystemRandomBytes(parts.fileKey.data(), parts.fileKey.size()) &&
           SystemRandomBytes(parts.salt.data(), parts.salt.size()) &&
           SystemRandomBytes(parts.payloadNonce.data(), parts.payloadNonce.size());
}

std::string AgeWriter::Start(const char* passphrase, std::size_t size, int workFactor,
                             const AgeRandomParts& parts)
{
    bool derived = false;
    SymmetricKey wrapKey = WrapKey(passphrase, size, parts.salt.data(), workFactor, derived);
    if (!derived)
        return "cannot derive the key from the passphrase (scrypt refused: not enough memory?)";
    std::array<unsigned char, 32> body{};
    const ChunkNonce zeroNonce{};
    {
        ChaChaPoly wrap(wrapKey);
        WipeBytes(wrapKey.data(), wrapKey.size());
        if (!wrap.Seal(zeroNonce.data(), parts.fileKey.data(), parts.fileKey.size(), body.data()))
            return "the crypto library cannot encrypt";
    }
    std::string header = std::string(kVersionLine) + "\n-> scrypt " +
                         EncodeBase64Raw(parts.salt.data(), parts.salt.size()) + " " +
                         std::to_string(workFactor) + "\n" +
                         EncodeBase64Raw(body.data(), body.size()) + "\n---";
    const Digest mac = HeaderMac(parts.fileKey, header);
    header += " " + EncodeBase64Raw(mac.data(), mac.size()) + "\n";

    SymmetricKey payloadKey = FileKeyDerived(parts.fileKey, parts.payloadNonce.data(),
                                             parts.payloadNonce.size(), "payload");
    payload = std::make_unique<ChaChaPoly>(payloadKey);
    WipeBytes(payloadKey.data(), payloadKey.size());
    plain.reserve(kAgeChunkSize);
    sealed.resize(kSealedChunkSize);
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size() ||
        std::fwrite(parts.payloadNonce.data(), 1, parts.payloadNonce.size(), out) !=
            parts.payloadNonce.size())
        return "cannot write";
    return {};
}

bool AgeWriter::SealChunk(bool last)
{
    const ChunkNonce nonce = NonceOfChunk(counter++, last);
    if (!payload->Seal(nonce.data(), plain.data(), plain.size(), sealed.data()))
        return false;
    const std::size_t size = plain.size() + kPolyTagLength;
    WipeBytes(plain.data(), plain.size());
    plain.clear();
    return std::fwrite(sealed.data(), 1, size, out) == size;
}

bool AgeWriter::Write(const void* bytes, std::size_t size)
{
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        // A full chunk goes out only once more follows: the last one must carry the flag.
        if (plain.size() == kAgeChunkSize && !SealChunk(false))
            return false;
        const std::size_t taken = std::min(size, kAgeChunkSize - plain.size());
        plain.insert(plain.end(), from, from + taken);
        from += taken;
        size -= taken;
    }
    return true;
}

bool AgeWriter::Finish() { return payload && SealChunk(true); }

AgeProblem AgeReader::ReadHeader(std::string& header, std::string& salt, int& workFactor,
                                 std::vector<unsigned char>& body, std::string& mac)
{
    std::size_t lineNumber = 0;
    auto readLine = [&](std::string& line) {
        line.clear();
        for (;;) {
            const int c = std::fgetc(in);
            if (c == EOF || header.size() >= kMaxHeaderSize)
                return false;
            header += static_cast<char>(c);
            if (c == '\n')
                break;
            line += static_cast<char>(c);
        }
        ++lineNumber;
        return true;
    };
    auto malformed = [&] {
        if (std::ferror(in))
            return Problem(AgeFault::ReadFailed, "cannot read it");
        return Problem(AgeFault::Damaged, "damaged: line " + std::to_string(lineNumber + 1) +
                                              " of the age header is not as the format has it");
    };

    std::string line;
    if (!readLine(line) || line != kVersionLine) {
        if (std::ferror(in))
            return Problem(AgeFault::ReadFailed, "cannot read it");
        if (header.compare(0, std::strlen(kVersionPrefix), kVersionPrefix) != 0)
            return Problem(AgeFault::NotAge, "not an age-encrypted file");
        return Problem(AgeFault::Damaged,
                       "damaged: the first line of its header is not \"age-encryption.org/v1\" "
                       "(changed, or a later version of the format)");
    }
    std::vector<std::vector<std::string>> stanzas;
    std::vector<std::string> bodies;
    for (;;) {
        if (!readLine(line))
            return malformed();
        if (line.rfind("---", 0) == 0) {
            if (line.size() != 4 + 43 || line[3] != ' ')
                return malformed();
            mac = line.substr(4);
            break;
        }
        if (line.rfind("-> ", 0) != 0)
            return malformed();
        stanzas.push_back(Words(line.substr(3)));
        std::string text;
        do {
            if (!readLine(line) || line.size() > kBodyLineLength)
                return malformed();
            text += line;
        } while (line.size() == kBodyLineLength);
        bodies.push_back(text);
    }
    if (stanzas.empty())
        return malformed();
    // A passphrase stanza must stand alone: mixed with others it could not
    // promise that whoever wrote the file knew the passphrase.
    const bool scrypt = stanzas[0][0] == "scrypt";
    if (!scrypt || stanzas.size() != 1) {
        for (const auto& stanza : stanzas) {
            if (stanza[0] == "scrypt")
                return Problem(AgeFault::Damaged,
                               "damaged: a passphrase stanza beside other stanzas");
        }
        return Problem(AgeFault::Unsupported, "encrypted to a key (" + stanzas[0][0] +
                                                  "), not with a passphrase: open it with age");
    }
    const std::vector<std::string>& arguments = stanzas[0];
    std::vector<unsigned char> saltBytes;
    if (arguments.size() != 3 || !DecodeBase64Raw(arguments[1], saltBytes) ||
        saltBytes.size() != 16 || !IsWorkFactorText(arguments[2]) ||
        !DecodeBase64Raw(bodies[0], body) || body.size() != 32)
        return Problem(AgeFault::Damaged,
                       "damaged: the passphrase stanza is not as the format has it");
    salt.assign(saltBytes.begin(), saltBytes.end());
    workFactor = std::stoi(arguments[2]);
    if (workFactor > kMaxWorkFactor)
        return Problem(AgeFault::Unsupported,
                       "asks for a work factor of 2^" + arguments[2] + ", more than the 2^" +
                           std::to_string(kMaxWorkFactor) + " this tool accepts");
    // The MAC covers the header up to and including "---".
    header.resize(header.size() - line.size() - 1 + 3);
    return {};
}

AgeProblem AgeReader::Open(const char* passphrase, std::size_t size)
{
    std::string header;
    std::string salt;
    int workFactor = 0;
    std::vector<unsigned char> body;
    std::string macText;
    if (AgeProblem problem = ReadHeader(header, salt, workFactor, body, macText))
        return problem;
    std::vector<unsigned char> mac;
    if (!DecodeBase64Raw(macText, mac) || mac.size() != 32)
        return Problem(AgeFault::Damaged,
                       "damaged: the age header's MAC is not as the format has it");

    bool derived = false;
    SymmetricKey wrapKey = WrapKey(
        passphrase, size, reinterpret_cast<const unsigned char*>(salt.data()), workFactor, derived);
    if (!derived)
        return Problem(AgeFault::Unsupported,
                       "cannot derive the key (scrypt refused: not enough memory?)");
    std::array<unsigned char, 16> fileKey{};
    const ChunkNonce zeroNonce{};
    bool unwrapped = false;
    {
        ChaChaPoly wrap(wrapKey);
        WipeBytes(wrapKey.data(), wrapKey.size());
        unwrapped = wrap.Open(zeroNonce.data(), body.data(), body.size(), fileKey.data());
    }
    // A changed salt, work factor or wrapped key looks exactly like another passphrase.
    if (!unwrapped)
        return Problem(AgeFault::WrongPassphrase,
                       "wrong passphrase (or the passphrase stanza of its header is damaged)");
    const Digest expected = HeaderMac(fileKey, header);
    if (!SameBytes(expected.data(), mac.data(), mac.size())) {
        WipeBytes(fileKey.data(), fileKey.size());
        return Problem(AgeFault::Damaged, "damaged: the age header's MAC does not match it");
    }

    std::array<unsigned char, 16> nonce{};
    const std::size_t got = std::fread(nonce.data(), 1, nonce.size(), in);
    if (got != nonce.size()) {
        WipeBytes(fileKey.data(), fileKey.size());
        if (std::ferror(in))
            return Problem(AgeFault::ReadFailed, "cannot read it");
        return Problem(AgeFault::Damaged, "damaged: cut short after its header");
    }
    payloadStart = static_cast<std::int64_t>(header.size() + 1 + macText.size() + 1 + nonce.size());
    SymmetricKey payloadKey = FileKeyDerived(fileKey, nonce.data(), nonce.size(), "payload");
    WipeBytes(fileKey.data(), fileKey.size());
    payload = std::make_unique<ChaChaPoly>(payloadKey);
    WipeBytes(payloadKey.data(), payloadKey.size());
    sealed.resize(kSealedChunkSize + 1);
    return {};
}

AgeProblem AgeReader::NextChunk(std::vector<unsigned char>& plainBytes, bool& last)
{
    plainBytes.clear();
    last = false;
    if (!payload || finished)
        return Problem(AgeFault::Damaged, "read past its last chunk");
    const std::size_t have = carried ? 1 : 0;
    const std::size_t total = have + std::fread(sealed.data() + have, 1, sealed.size() - have, in);
    if (std::ferror(in))
        return Problem(AgeFault::ReadFailed, "cannot read it");
    last = total <= kSealedChunkSize;
    const std::size_t size = last ? total : kSealedChunkSize;
    const std::int64_t start = payloadStart + static_cast<std::int64_t>(counter * kSealedChunkSize);
    const std::string where =
        "chunk " + std::to_string(counter + 1) + " (from byte " + std::to_string(start) + ")";
    // The last chunk may be empty only when it is the only one.
    if (size < kPolyTagLength || (size == kPolyTagLength && counter > 0))
        return Problem(AgeFault::Damaged, "damaged: cut short (its last chunk is missing)");
    plainBytes.resize(size - kPolyTagLength);
    const ChunkNonce nonce = NonceOfChunk(counter, last);
    if (!payload->Open(nonce.data(), sealed.data(), size, plainBytes.data())) {
        plainBytes.clear();
        const ChunkNonce notLast = NonceOfChunk(counter, false);
        std::vector<unsigned char> probe(size - kPolyTagLength);
        if (last && size == kSealedChunkSize &&
            payload->Open(notLast.data(), sealed.data(), size, probe.data()))
            return Problem(AgeFault::Damaged, "damaged: cut short after chunk " +
                                                  std::to_string(counter + 1) +
                                                  " (its last chunk is missing)");
        return Problem(AgeFault::Damaged,
                       "damaged: " + where + " fails its authentication (changed or cut short)");
    }
    if (!last) {
        sealed[0] = sealed[kSealedChunkSize];
        carried = true;
    }
    ++counter;
    finished = last;
    return {};
}
