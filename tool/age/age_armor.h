// age's ASCII armor (`age -a`): the binary file in standard base64, 64
// columns a line with "=" padding on the last, between the lines
// "-----BEGIN AGE ENCRYPTED FILE-----" and "-----END AGE ENCRYPTED FILE-----".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tool/age/age_input.h"
#include "tool/age/age_problem.h"

// Whether `in` starts with the armor's first line (whitespace before it
// allowed); `in` is back at its start afterwards.
bool IsArmoredAge(std::FILE* in);

// The binary age file inside the armored file `in`, decoded a line at a time
// as it is read: no decoded copy is written anywhere.
class ArmoredAgeInput : public AgeInput {
public:
    explicit ArmoredAgeInput(std::FILE* source) : in(source) {}
    std::size_t Read(void* bytes, std::size_t size) override;
    AgeProblem Problem() const override { return problem; }
    bool Rewind() override;

private:
    bool DecodeNextLine();  // false at the end or on a problem

    std::FILE* in;
    AgeProblem problem;
    bool started = false;
    bool ended = false;
    bool shortLineSeen = false;
    std::vector<unsigned char> decoded;
    std::size_t used = 0;
};

// Decodes the armored file `in` into `out`, the binary age file.
AgeProblem DearmorAge(std::FILE* in, std::FILE* out);
