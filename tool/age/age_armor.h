// age's ASCII armor (`age -a`): the binary file in standard base64, 64
// columns a line with "=" padding on the last, between the lines
// "-----BEGIN AGE ENCRYPTED FILE-----" and "-----END AGE ENCRYPTED FILE-----".
#pragma once

#include <cstdio>

#include "tool/age/age_problem.h"

// Whether `in` starts with the armor's first line (whitespace before it
// allowed); `in` is back at its start afterwards.
bool IsArmoredAge(std::FILE* in);

// Decodes the armored file `in` into `out`, the binary age file.
AgeProblem DearmorAge(std::FILE* in, std::FILE* out);
