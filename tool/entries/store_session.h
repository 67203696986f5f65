// The program's own store, opened for the export and the statistics only where
// a diary already is: the tool must never leave empty diary files behind.
#pragma once

#include <string>

// Opens `theDiary` on the diary of the current folder. Answers an empty text,
// or a one-line error when either file is missing or cannot be opened.
std::string OpenStoreHere();
