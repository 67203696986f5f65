// Small rules the importers share.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/diary_format.h"

// Reads a mood tag of our own exports: "mood:+1" / "mood:-2" after `prefix`
// "mood:", or "@mood_plus1" / "@mood_0" / "@mood_minus2" after "@mood_".
bool ReadMoodTag(const std::string& tag, const std::string& prefix, Mood& mood);
// "mood:+1", "@mood_minus2": the tags the exports write.
std::string DayOneMoodTag(Mood mood);
std::string JrnlMoodTag(Mood mood);
// A last line "Tags: work, family" and/or "Starred" for what the diary has no field for.
void AppendTagsLine(std::string& text, const std::vector<std::string>& tags, bool starred);
// The reverse, for an export that has fields for them: takes such a last line
// (and the blank line before it) off `text`, "\n" line ends; false when there is none.
bool TakeTagsLine(std::string& text, std::vector<std::string>& tags, bool& starred);
// Reads "NAME=VALUE" (a mood name of the source, its value -2 to +2) into
// `moods` by its lower-case name; answers an empty text or what is wrong.
std::string ReadMoodValue(const std::string& given, std::map<std::string, Mood>& moods);
// Splits at "\n", each line without a "\r" before it.
std::vector<std::string> SplitLines(const std::string& text);
