// Where the bytes of an age file come from: a file as it is, or (age_armor.h)
// one in its ASCII armor, decoded as it is read.
#pragma once

#include <cstddef>
#include <cstdio>

#include "tool/age/age_problem.h"

class AgeInput {
public:
    virtual ~AgeInput() = default;
    // Up to `size` bytes: fewer only at the end or after a problem.
    virtual std::size_t Read(void* bytes, std::size_t size) = 0;
    // What stopped the reading before the end, if anything.
    virtual AgeProblem Problem() const = 0;
    // Back to the first byte, to read the file again.
    virtual bool Rewind() = 0;
};

class FileAgeInput : public AgeInput {
public:
    explicit FileAgeInput(std::FILE* source) : in(source) {}
    std::size_t Read(void* bytes, std::size_t size) override
    {
        return std::fread(bytes, 1, size, in);
    }
    AgeProblem Problem() const override
    {
        return std::ferror(in) ? MakeAgeProblem(AgeFault::ReadFailed, "cannot read it")
                               : AgeProblem{};
    }
    bool Rewind() override { return std::fseek(in, 0, SEEK_SET) == 0; }

private:
    std::FILE* in;
};
