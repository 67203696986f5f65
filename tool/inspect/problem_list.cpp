#include "tool/inspect/problem_list.h"

#include "tool/text/number_text.h"

std::int64_t ProblemList::Count() const
{
    std::int64_t count = 0;
    for (const Kind& kind : kinds)
        count += kind.count;
    return count;
}

std::vector<std::string> ProblemList::Lines() const
{
    std::vector<std::string> lines = listed;
    for (const Kind& kind : kinds) {
        if (kind.count > kind.listed)
            lines.push_back("... and " + WithThousands(kind.count - kind.listed) + " more " +
                            kind.name + " (not listed)");
    }
    return lines;
}
