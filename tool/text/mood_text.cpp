#include "tool/text/mood_text.h"

#include "store/mood.h"

std::string SignedMood(Mood mood) { return (mood > 0 ? "+" : "") + std::to_string(mood); }

std::optional<Mood> ParseMood(const std::string& text)
{
    for (const MoodFace& face : kMoodFaces) {
        if (text == SignedMood(face.value) ||
            (face.value > 0 && text == std::to_string(face.value)))
            return face.value;
    }
    return std::nullopt;
}

std::string MoodWord(Mood mood)
{
    const MoodFace* face = FindMoodFace(mood);
    return face ? face->word : "mood " + std::to_string(mood);
}
