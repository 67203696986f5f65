// The age format against vectors derived independently from its definition
// (tests/tool/derive_age_vectors.py), and every way a file can be damaged:
// the reader says so and never hands out a byte its chunk did not vouch for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/diary_fixture.h"
#include "tool/age/age_format.h"
#include "tool/age/base64_raw.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

const std::string kPassphrase = "correct horse";

AgeRandomParts FixedParts()
{
    AgeRandomParts parts{};
    for (unsigned char i = 0; i < 16; ++i) {
        parts.salt[i] = i;
        parts.fileKey[i] = static_cast<unsigned char>(0x10 + i);
        parts.payloadNonce[i] = static_cast<unsigned char>(0x20 + i);
    }
    return parts;
}

std::string PlainOf(std::size_t size)
{
    std::string plain(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        plain[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return plain;
}

std::string Sha256Hex(const std::string& bytes)
{
    Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    const Digest digest = hash.Finish();
    return HexText(digest.data(), digest.size());
}

class AgeFormatTest : public testing_support::DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        ASSERT_EQ("", StartCryptoLibrary());
    }

    // Encrypts `plain` as one file, with the fixed random parts and work factor 2^10.
    std::string Encrypt(const std::string& plain, std::size_t piece = 1000)
    {
        std::FILE* out = std::fopen("file.age", "wb");
        AgeWriter writer(out);
        EXPECT_EQ("", writer.Start(kPassphrase.data(), kPassphrase.size(), 10, FixedParts()));
        for (std::size_t at = 0; at < plain.size(); at += piece)
            EXPECT_TRUE(writer.Write(plain.data() + at, std::min(piece, plain.size() - at)));
        EXPECT_TRUE(writer.Finish());
        std::fclose(out);
        return ReadFileBytes("file.age");
    }

    struct Opened {
        AgeProblem problem;
        std::string plain;  // every byte handed out before the problem
        int chunks = 0;
    };

    Opened Decrypt(const std::string& file, const std::string& passphrase = kPassphrase)
    {
        WriteFileBytes("read.age", file);
        std::FILE* in = std::fopen("read.age", "rb");
        Opened opened;
        AgeReader reader(in);
        opened.problem = reader.Open(passphrase.data(), passphrase.size());
        std::vector<unsigned char> chunk;
        for (bool last = false; !opened.problem && !last;) {
            opened.problem = reader.NextChunk(chunk, last);
            opened.plain.append(chunk.begin(), chunk.end());
            opened.chunks += opened.problem ? 0 : 1;
        }
        std::fclose(in);
        return opened;
    }
};

constexpr std::size_t kHeaderSize = 150;

TEST_F(AgeFormatTest, WritesTheDerivedVectorsByteForByte)
{
    struct Vector {
        std::size_t plainSize;
        std::size_t fileSize;
        const char* sha256;
        int chunks;
    };
    const Vector vectors[] = {
        {0, 182, "40bfc0448851c9b2d4c0066360159e95d355b5c7d78a2dd5597ab8bca5339b8d", 1},
        {100, 282, "1c35878d1786095b98b5d4c009027591983057a4a049e31d4b96b1998a787857", 1},
        // Exactly one full chunk: it is the last one and carries the flag.
        {65536, 65718, "719541992739c255402e7a109d60b09e0fd6ae0752fd9fea1b269aaa6bdffebf", 1},
        {65537, 65735, "98db04716d08281c581c70fe5cb08d6725fdb62adc8dabf8c599430e0be1e5f9", 2},
        {131077, 131291, "44bc5afd553396440bc332f7b64034ec23ff371f92db96cf97fedc3f09c192ea", 3},
    };
    for (const Vector& vector : vectors) {
        SCOPED_TRACE(vector.plainSize);
        const std::string plain = PlainOf(vector.plainSize);
        const std::string file = Encrypt(plain);
        EXPECT_EQ(vector.fileSize, file.size());
        EXPECT_EQ(vector.sha256, Sha256Hex(file));
        const Opened opened = Decrypt(file);
        EXPECT_FALSE(opened.problem) << opened.problem.message;
        EXPECT_EQ(vector.chunks, opened.chunks);
        EXPECT_TRUE(opened.plain == plain);
    }
    EXPECT_EQ(
        "age-encryption.org/v1\n"
        "-> scrypt AAECAwQFBgcICQoLDA0ODw 10\n"
        "l3uvPwGzIcKqTBAQ/efZ0UXVLXUbkdrHi5B7US2WCK0\n"
        "--- 9PQDTS3/PtTbIFi3EB1SpL26G6OzadquFGT3ULJgAKs\n",
        Encrypt("").substr(0, kHeaderSize));
}

TEST_F(AgeFormatTest, ThePieceSizesWrittenDoNotChangeTheFile)
{
    const std::string plain = PlainOf(131077);
    const std::string whole = Encrypt(plain, plain.size());
    EXPECT_EQ(whole, Encrypt(plain, 1));
    EXPECT_EQ(whole, Encrypt(plain, 65536));
}

struct Damage {
    const char* name;
    void (*apply)(std::string& file);
    AgeFault fault;
    const char* says;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The file of 131,077 bytes: a 150-byte header, the 16-byte nonce, then
// chunks of 65,552, 65,552 and 21 bytes.
constexpr std::size_t kHeader = kHeaderSize;
constexpr std::size_t kPayload = kHeader + 16;
constexpr std::size_t kSealed = 65536 + 16;

void Flip(std::string& file, std::size_t at) { file[at] = static_cast<char>(file[at] ^ 0x01); }

const Damage kDamages[] = {
    {"FlipInTheVersionLine", [](std::string& f) { Flip(f, 20); }, AgeFault::Damaged, "first line"},
    {"FlipInTheMac", [](std::string& f) { Flip(f, 130); }, AgeFault::Damaged, "MAC does not match"},
    // A changed wrapped key cannot be told from another passphrase.
    {"FlipInTheStanzaBody", [](std::string& f) { Flip(f, 80); }, AgeFault::WrongPassphrase,
     "wrong passphrase"},
    {"FlipInTheNonce", [](std::string& f) { Flip(f, kPayload - 3); }, AgeFault::Damaged,
     "chunk 1 (from byte 166) fails its authentication"},
    {"FlipInTheFirstChunk", [](std::string& f) { Flip(f, kPayload + 10); }, AgeFault::Damaged,
     "chunk 1"},
    {"FlipInTheMiddleChunk", [](std::string& f) { Flip(f, kPayload + kSealed + 500); },
     AgeFault::Damaged, "chunk 2 (from byte 65718) fails its authentication"},
    {"FlipInTheLastChunk", [](std::string& f) { Flip(f, f.size() - 20); }, AgeFault::Damaged,
     "chunk 3"},
    {"FlipInTheLastTag", [](std::string& f) { Flip(f, f.size() - 1); }, AgeFault::Damaged,
     "chunk 3"},
    {"CutInsideTheHeader", [](std::string& f) { f.resize(100); }, AgeFault::Damaged, "line 3"},
    {"CutAfterTheHeader", [](std::string& f) { f.resize(kHeader); }, AgeFault::Damaged,
     "cut short after its header"},
    {"CutInsideTheMiddleChunk", [](std::string& f) { f.resize(kPayload + kSealed + 100); },
     AgeFault::Damaged, "chunk 2"},
    // Whole chunks with the last one gone: each still authenticates, but as not the last.
    {"CutAfterAWholeChunk", [](std::string& f) { f.resize(kPayload + 2 * kSealed); },
     AgeFault::Damaged, "cut short after chunk 2"},
    {"CutInsideTheLastTag", [](std::string& f) { f.resize(f.size() - 8); }, AgeFault::Damaged,
     "cut short"},
    {"ByteAddedAtTheEnd", [](std::string& f) { f += 'x'; }, AgeFault::Damaged, "chunk 3"},
    {"NotAgeAtAll", [](std::string& f) { f = "PK\x03\x04 a zip file"; }, AgeFault::NotAge,
     "not an age-encrypted file"},
    {"TooHighAWorkFactor", [](std::string& f) { f.replace(f.find(" 10\n"), 4, " 23\n"); },
     AgeFault::Unsupported, "work factor of 2^23"},
    // The format writes the work factor in decimal without a leading zero.
    {"WorkFactorWithALeadingZero", [](std::string& f) { f.replace(f.find(" 10\n"), 4, " 010\n"); },
     AgeFault::Damaged, "passphrase stanza is not as the format has it"},
    {"ShortWorkFactorWithALeadingZero",
     [](std::string& f) { f.replace(f.find(" 10\n"), 4, " 09\n"); }, AgeFault::Damaged,
     "passphrase stanza is not as the format has it"},
    {"EncryptedToAKey",
     [](std::string& f) {
         const std::string stanza = "scrypt AAECAwQFBgcICQoLDA0ODw 10";
         f.replace(f.find(stanza), stanza.size(), "X25519 AAECAwQFBgcICQoLDA0ODwABAgMEBQYHCAkKCw");
     },
     AgeFault::Unsupported, "not with a passphrase"},
};

class AgeDamageTest : public AgeFormatTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(AgeDamageTest, IsReportedAndNoWrongByteComesOut)
{
    const std::string plain = PlainOf(131077);
    std::string file = Encrypt(plain);
    GetParam().apply(file);
    const Opened opened = Decrypt(file);
    EXPECT_EQ(GetParam().fault, opened.problem.fault);
    EXPECT_NE(std::string::npos, opened.problem.message.find(GetParam().says))
        << opened.problem.message;
    // Only whole, vouched-for chunks: a prefix of what was written.
    EXPECT_EQ(0u, opened.plain.size() % 65536);
    EXPECT_TRUE(plain.compare(0, opened.plain.size(), opened.plain) == 0);
}

INSTANTIATE_TEST_SUITE_P(Files, AgeDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(AgeFormatTest, AWrongPassphraseSaysSoPlainly)
{
    const Opened opened = Decrypt(Encrypt("diary"), "correct horse!");
    EXPECT_EQ(AgeFault::WrongPassphrase, opened.problem.fault);
    EXPECT_EQ(0u, opened.plain.size());
}

// The format lets the last chunk be empty only when it is the only one: after
// a full chunk, an empty last one is a file no writer of the format makes.
TEST_F(AgeFormatTest, AnEmptyLastChunkAfterAFullOneIsRefused)
{
    const std::string plain = PlainOf(65536);
    const std::string whole = Encrypt(plain);
    const AgeRandomParts parts = FixedParts();
    const SymmetricKey key =
        HkdfSha256(parts.fileKey.data(), parts.fileKey.size(), parts.payloadNonce.data(),
                   parts.payloadNonce.size(), "payload");
    ChaChaPoly payload(key);
    // The 11-byte big-endian counter, then the last-chunk flag.
    auto seal = [&](const std::string& bytes, unsigned char counter, bool last) {
        unsigned char nonce[12] = {};
        nonce[10] = counter;
        nonce[11] = last ? 1 : 0;
        std::string sealed(bytes.size() + 16, '\0');
        EXPECT_TRUE(payload.Seal(nonce, reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size(), reinterpret_cast<unsigned char*>(&sealed[0])));
        return sealed;
    };
    const std::string file = whole.substr(0, kPayload) + seal(plain, 0, false) + seal("", 1, true);
    const Opened opened = Decrypt(file);
    EXPECT_EQ(AgeFault::Damaged, opened.problem.fault);
    EXPECT_NE(std::string::npos, opened.problem.message.find("cut short"))
        << opened.problem.message;

    // The same two chunks with the full one marked last are the file we write.
    EXPECT_EQ(whole, whole.substr(0, kPayload) + seal(plain, 0, true));
}

TEST(Base64Raw, DecodesOnlyTheCanonicalUnpaddedForm)
{
    const struct {
        const char* text;
        bool valid;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"", true, {}},        {"AA", true, {0}},
        {"AAE", true, {0, 1}}, {"/+/+", true, {0xFF, 0xEF, 0xFE}},
        {"AB", false, {}},    // bits set past the last byte
        {"AAF", false, {}},   // the same with two bytes
        {"A", false, {}},     // a length no encoding has
        {"AA==", false, {}},  // padding
        {"A-A_", false, {}},  // the URL alphabet
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes;
        EXPECT_EQ(c.valid, DecodeBase64Raw(c.text, bytes)) << c.text;
        if (c.valid) {
            EXPECT_EQ(c.bytes, bytes) << c.text;
            EXPECT_EQ(c.text, EncodeBase64Raw(bytes.data(), bytes.size()));
        }
    }
}

}  // namespace
