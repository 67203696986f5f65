// The tool's files written as the program writes its own (store/write_beside.h),
// with a one-line message naming the file and the reason when that fails.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// `write` fills the temporary file and answers whether every write succeeded.
// Answers an empty text on success, otherwise a one-line error; the target is
// then left as it was.
std::string WriteReplacing(const std::string& target, const std::function<bool(std::FILE*)>& write);

// Copies `source` to `target` the same way.
std::string CopyFileReplacing(const std::string& source, const std::string& target);
