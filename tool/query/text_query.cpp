#include "tool/query/text_query.h"

#include <algorithm>

#include "store/byte_operations.h"
#include "store/byte_scan.h"
#include "store/diary_format.h"

namespace {

// A text as strstr sees it: up to its first zero byte, which is the key byte
// once scrambled.
std::size_t SeenLength(const char* text, std::size_t size, char end)
{
    const std::size_t at = FindByte(text, size, end);
    return at == kNotFound ? size : at;
}

void AddEvery(std::vector<TextHit>& hits, const std::string& haystack, const std::string& term,
              const std::vector<std::uint32_t>* origins)
{
    std::size_t from = 0;
    while (from + term.size() <= haystack.size()) {
        const std::size_t at =
            FindBytes(haystack.data() + from, haystack.size() - from, term.data(), term.size());
        if (at == kNotFound)
            return;
        const std::size_t start = from + at;
        const std::size_t end = start + term.size();
        if (origins)
            hits.push_back({(*origins)[start], (*origins)[end - 1] + 1 - (*origins)[start]});
        else
            hits.push_back({start, term.size()});
        from = end;
    }
}

}  // namespace

TextQuery::TextQuery(const std::vector<std::string>& terms, MatchRule matchRule)
    : rule(matchRule), plainTerms(terms), storedFolding(scrambleKey)
{
    for (const std::string& term : terms) {
        std::string scrambled = term;
        ScrambleBytes(scrambled.data(), scrambled.size());
        scrambledTerms.push_back(scrambled);
        foldedTerms.push_back(plainFolding.Fold(term));
    }
}

bool TextQuery::AllFoundIn(const char* text, std::size_t size) const
{
    return std::all_of(foldedTerms.begin(), foldedTerms.end(), [&](const std::string& term) {
        return FindBytes(text, size, term.data(), term.size()) != kNotFound;
    });
}

bool TextQuery::Matches(const char* text, std::size_t size, bool scrambled)
{
    if (rule == MatchRule::Exact) {
        const std::vector<std::string>& terms = scrambled ? scrambledTerms : plainTerms;
        const std::size_t seen =
            SeenLength(text, size, scrambled ? static_cast<char>(scrambleKey) : '\0');
        return std::all_of(terms.begin(), terms.end(), [&](const std::string& term) {
            return FindBytes(text, seen, term.data(), term.size()) != kNotFound;
        });
    }
    if (folded.size() < size * kMaxFoldBytes)
        folded.resize(size * kMaxFoldBytes);
    const TextFolding& folding = scrambled ? storedFolding : plainFolding;
    return AllFoundIn(folded.data(), folding.Fold(text, size, folded.data()));
}

std::vector<TextHit> TextQuery::Hits(const char* text, std::size_t size) const
{
    std::vector<TextHit> hits;
    if (rule == MatchRule::Exact) {
        const std::string seen(text, SeenLength(text, size, '\0'));
        for (const std::string& term : plainTerms)
            AddEvery(hits, seen, term, nullptr);
    } else {
        const FoldedText fold = FoldWithOrigins(text, size);
        for (const std::string& term : foldedTerms)
            AddEvery(hits, fold.folded, term, &fold.origins);
    }
    std::sort(hits.begin(), hits.end(),
              [](const TextHit& a, const TextHit& b) { return a.start < b.start; });
    std::vector<TextHit> joined;
    for (const TextHit& hit : hits) {
        if (!joined.empty() && hit.start <= joined.back().start + joined.back().length) {
            TextHit& last = joined.back();
            last.length = std::max(last.start + last.length, hit.start + hit.length) - last.start;
        } else {
            joined.push_back(hit);
        }
    }
    return joined;
}
