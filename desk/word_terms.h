// The Find page's words as find's terms: each word a term, and a "quoted
// phrase" one term.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> WordTerms(const std::string& typed);
