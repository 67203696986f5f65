// Problems as check and repair list them: a damaged file can hold millions of
// one kind, so each kind lists its first few and counts the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr std::int64_t kListedOfAKind = 100;

class ProblemList {
public:
    // Counts a problem of `kind` (a plural phrase with a fixed address, e.g.
    // "records of all zeros"); lists the line `makeLine` gives while fewer than
    // kListedOfAKind of that kind are listed. The line is only made when listed.
    template <typename MakeLine>
    void Add(const char* kind, MakeLine makeLine)
    {
        Kind& counted = Find(kind);
        ++counted.count;
        if (counted.count <= kListedOfAKind) {
            ++counted.listed;
            listed.push_back(makeLine());
        }
    }
    // Counts `count` more of `kind` that were never listed.
    void AddUnlisted(const char* kind, std::int64_t count) { Find(kind).count += count; }

    std::int64_t Count() const;
    // The listed lines in their order, then "... and 1,234 more <kind>" for each
    // kind with more than were listed.
    std::vector<std::string> Lines() const;

private:
    struct Kind {
        const char* name;
        std::int64_t count;
        std::int64_t listed;
    };
    // A handful of kinds: a look along them costs less than a map.
    Kind& Find(const char* kind)
    {
        for (Kind& known : kinds) {
            if (known.name == kind)
                return known;
        }
        kinds.push_back({kind, 0, 0});
        return kinds.back();
    }

    std::vector<Kind> kinds;
    std::vector<std::string> listed;
};
