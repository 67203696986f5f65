// Process-wide buffers of the store and the shared graph flags; zero at start.
#include "store/diary_store.h"

char entryText[4096];
std::int32_t indexSize;
std::int32_t cursorPos;
char dateLine[40];
char timeLine[40];

std::int32_t graphDirty;
std::int32_t graphOpen;
