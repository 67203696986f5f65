// Writes the whole diary as readable text, oldest entry first.
#pragma once

constexpr const char* kExportFileName = "TARNWL.TXT";

enum class ExportResult {
    Written,       // every byte reached the file and it closed cleanly
    CannotCreate,  // the file could not be created; nothing was written
    WriteFailed,   // a write or the close failed (a full disk, for instance)
};

// Creates (or empties) the file, walks the store with First/Next and writes
// one heading, text and separator per entry. Leaves the cursor on the last entry.
ExportResult ExportDiaryToText(const char* fileName = kExportFileName);
