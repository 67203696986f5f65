// What the parts of the age format share: the file key every file is sealed
// with, and the problems a file being opened can show.
#pragma once

#include <array>
#include <string>

using AgeFileKey = std::array<unsigned char, 16>;

enum class AgeFault {
    None,
    NotAge,           // not this format at all
    Unsupported,      // another version, recipient type or too high a work factor
    WrongPassphrase,  // the passphrase does not open the file key
    Damaged,          // the file was changed or cut short after it was written
    ReadFailed,
};

struct AgeProblem {
    AgeFault fault = AgeFault::None;
    std::string message;  // says what, without the file's name
    explicit operator bool() const { return fault != AgeFault::None; }
};

inline AgeProblem MakeAgeProblem(AgeFault fault, std::string message)
{
    return {fault, std::move(message)};
}
