#include "tool/age/age_format.h"

#include "tool/age/age_header.h"
#include "tool/secrets/secret_text.h"
#include "tool/secrets/system_random.h"

bool DrawAgeRandomParts(AgeRandomParts& parts)
{
    return SystemRandomBytes(parts.fileKey.data(), parts.fileKey.size()) &&
           SystemRandomBytes(parts.salt.data(), parts.salt.size()) &&
           SystemRandomBytes(parts.payloadNonce.data(), parts.payloadNonce.size());
}

std::string AgeWriter::Start(const char* passphrase, std::size_t size, int workFactor,
                             const AgeRandomParts& parts)
{
    std::vector<AgeStanza> stanzas(1);
    if (std::string failure =
            WrapWithPassphrase(passphrase, size, parts.salt, workFactor, parts.fileKey, stanzas[0]);
        !failure.empty())
        return failure;
    const std::string header = SealedAgeHeader(stanzas, parts.fileKey);
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size() ||
        !chunks.Start(parts.fileKey, parts.payloadNonce))
        return "cannot write";
    return {};
}

AgeProblem AgeReader::Open(const char* passphrase, std::size_t size)
{
    AgeHeader header;
    if (AgeProblem problem = ReadAgeHeader(in, header))
        return problem;
    ScryptStanza scrypt;
    if (AgeProblem problem = ReadScryptStanza(header.stanzas, scrypt))
        return problem;
    Digest mac{};
    if (AgeProblem problem = DecodeAgeHeaderMac(header, mac))
        return problem;
    AgeFileKey fileKey{};
    AgeProblem problem = UnwrapWithPassphrase(scrypt, passphrase, size, fileKey);
    if (!problem && !AgeHeaderMacMatches(header, mac, fileKey))
        problem =
            MakeAgeProblem(AgeFault::Damaged, "damaged: the age header's MAC does not match it");
    if (!problem)
        problem = chunks.Start(fileKey, static_cast<std::int64_t>(header.Size()));
    WipeBytes(fileKey.data(), fileKey.size());
    return problem;
}
