// `export`: the whole diary, oldest entry first, as the program's text export,
// CSV, JSON or Markdown (all but the first in UTF-8).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tool/text/text_encoding.h"

// One row per format: a new format is one row in ExportFormats() and its writer.
struct ExportFormat {
    const char* name;
    // Writes the store's diary to `out`; answers whether every write succeeded.
    bool (*write)(std::FILE* out);
    // Writes a named file its own way, or null: the file is then written beside
    // and put in place by WriteReplacing. Answers an empty text or a one-line error.
    std::string (*writeFile)(const std::string& name);
    const char* help;
    // What the bytes are, for a console to show them right.
    TextEncoding encoding = TextEncoding::Utf8;
};

// Every format in the order --help names them.
const std::vector<ExportFormat>& ExportFormats();

// The row named `name`, or null.
const ExportFormat* FindExportFormat(const std::string& name);

// "text: the program's own TARNWL.TXT, byte for byte; csv, json, markdown: UTF-8":
// the formats' help, each text once, after the names that share it.
std::string ExportFormatsHelp();

// RFC 4180: in quotes, with quotes doubled; line breaks stay inside the quotes.
std::string CsvField(const std::string& text);

bool WriteCsv(std::FILE* out);
bool WriteJson(std::FILE* out);
bool WriteMarkdown(std::FILE* out);

// Exports the store's diary into `outputFile`. Answers an empty text, or a
// one-line error.
std::string ExportDiary(const ExportFormat& format, const std::string& outputFile);

// Exports the store's diary to `out`, a stream the caller holds open, which
// the errors call `outName`; for a format with a write of its own. Answers an
// empty text, or a one-line error.
std::string ExportDiaryTo(const ExportFormat& format, std::FILE* out, const std::string& outName);
