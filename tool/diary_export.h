// `export`: the whole diary, oldest entry first, as the program's text export,
// CSV, JSON or Markdown (all but the first in UTF-8).
#pragma once

#include <cstdio>
#include <string>

enum class ExportFormat { Text, Csv, Json, Markdown };

// Writes the store's diary to `out`; answers whether every write succeeded.
bool WriteCsv(std::FILE* out);
bool WriteJson(std::FILE* out);
bool WriteMarkdown(std::FILE* out);

// Exports the store's diary into `outputFile`, or to standard output when it is
// empty. Answers an empty text, or a one-line error.
std::string ExportDiary(ExportFormat format, const std::string& outputFile);
