// Exports in the formats other diary programs read: Day One's zip of
// Journal.json, a jrnl text journal, Daylio's CSV and a folder of Markdown days.
#pragma once

#include <cstdio>
#include <string>

bool WriteJrnl(std::FILE* out);
bool WriteDaylio(std::FILE* out);
// Both need a name: a zip is written with seeks, a folder is many files.
std::string WriteDayOneZip(const std::string& name);
std::string WriteMarkdownFolder(const std::string& folder);
