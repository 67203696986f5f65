// Writes the whole diary as readable text, oldest entry first.
#pragma once

#include <cstdio>

#include "store/diary_format.h"  // kExportFileName

enum class ExportResult {
    Written,       // every byte reached the file and it closed cleanly
    CannotCreate,  // the file could not be created or replaced; the old one is as it was
    WriteFailed,   // a write, a read of the diary or the close failed; the old file is as it was
};

// Walks the store with First/Next and writes one heading, text and separator per
// entry to `out`, leaving it unflushed. Answers whether every write and every
// read of the diary succeeded. Leaves the cursor on the last entry.
bool WriteDiaryText(std::FILE* out);

// The same into a new file beside `fileName`, which then replaces it in one step.
// Leaves the cursor on the last entry.
ExportResult ExportDiaryToText(const char* fileName = kExportFileName);
