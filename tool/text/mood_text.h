// A mood as the tool writes and reads it: "-2" to "+2" (zero without a sign),
// and its face's word. The one place the command line and the imports read a
// mood from text.
#pragma once

#include <optional>
#include <string>

#include "store/diary_format.h"

// "+1", "0", "-2"; a damaged file's mood as it is ("+7").
std::string SignedMood(Mood mood);

// The mood "-2", "-1", "0", "1", "+1", "2" or "+2" names; nothing for any other
// text ("+0", "3", " 1").
std::optional<Mood> ParseMood(const std::string& text);

// The face's word ("Happy"), or "mood 7" for a mood without a face.
std::string MoodWord(Mood mood);
