// How an imported diary takes its place in a folder that already holds other
// files, so that a kill at any moment leaves the folder without a diary or
// with the whole new one. Both files are written and flushed in a staging
// folder inside it (".tarnwell-import.<random>.tmp"); renaming that folder to
// ".tarnwell-import.<random>.ready" is the moment the import is decided. Then
// the data file and the index are moved out of it into their names, and it
// goes. Whatever a kill stopped after the decision is finished by the next run
// of the tool or start of the program in that folder, before either reads a
// diary there; a staging folder never decided is a stale temporary.
#pragma once

#include <filesystem>
#include <string>

constexpr const char* kImportStagingStem = ".tarnwell-import";

// The staging folder's name inside `folder`, not yet made.
std::filesystem::path ImportStagingIn(const std::filesystem::path& folder);

// Decides the import staged (flushed) in `staging` and puts its files in
// place in `folder`. Answers an empty text or why not.
std::string PlaceStagedImport(const std::filesystem::path& staging,
                              const std::filesystem::path& folder);

// Whether a decided import waits in `folder` to be finished.
bool DecidedImportWaits(const std::filesystem::path& folder);

// Finishes every decided import in `folder` that a kill stopped. Answers an
// empty text or why one cannot be finished (its files then stay where they are).
std::string FinishDecidedImports(const std::filesystem::path& folder);
