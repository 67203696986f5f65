#include "desk/word_terms.h"

std::vector<std::string> WordTerms(const std::string& typed)
{
    std::vector<std::string> terms;
    std::string term;
    bool quoted = false;
    auto finish = [&] {
        if (!term.empty())
            terms.push_back(term);
        term.clear();
    };
    for (char c : typed) {
        if (c == '"') {
            finish();
            quoted = !quoted;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            finish();
        } else {
            term += c;
        }
    }
    finish();
    return terms;
}
