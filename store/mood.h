// The five moods an entry can have, each with its face: the word the program
// and the tool show, and the colour of the face and of its bar in the graph.
// The icons the dialogs show are the GUI's (dialogs/mood_face.cpp).
#pragma once

#include "store/diary_format.h"

struct MoodFace {
    Mood value;
    const char* word;
    unsigned char red, green, blue;
};

inline constexpr MoodFace kMoodFaces[] = {
    {-2, "Depressed", 92, 92, 92}, {-1, "Bad", 147, 147, 140}, {0, "Neutral", 255, 255, 255},
    {1, "Good", 255, 255, 0},      {2, "Happy", 0, 255, 0},
};

// The face of `mood`, or null: a damaged data file may hold any mood.
constexpr const MoodFace* FindMoodFace(Mood mood)
{
    for (const MoodFace& face : kMoodFaces) {
        if (face.value == mood)
            return &face;
    }
    return nullptr;
}

// The face of an average of moods, as the graph's average line names it: up to
// -1 Depressed, below 0 Bad, exactly 0 Neutral, up to +1 Good, above Happy.
constexpr Mood AverageMoodFace(float average)
{
    if (average <= -1.0f)
        return -2;
    if (average < 0.0f)
        return -1;
    if (average == 0.0f)
        return 0;
    return average <= 1.0f ? 1 : 2;
}

// The word of that face.
constexpr const char* AverageMoodWord(float average)
{
    return FindMoodFace(AverageMoodFace(average))->word;
}
