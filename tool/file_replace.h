// Writing a file so that it is either the old one or the whole new one, even
// after a power cut: a temporary file beside it, flushed to the disk, then put
// in its place in one step.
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
