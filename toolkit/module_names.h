// Names the toolkit takes from the executable: its path and folder, the application's name.
#pragma once

#include <string>

// Full path of the running executable; empty when the system cannot tell it.
std::string ModulePath();
// The executable's folder with a trailing separator; empty when unknown.
std::string ModuleFolder();
// "C:\\DIARY\\TARNWL.EXE" gives "TARNWL".
std::string NameWithoutExtension(const std::string& path);
// The path with its extension, or nothing, replaced by ".HLP".
std::string WithHelpExtension(const std::string& path);

// The application's name: the caption of message boxes that give none. Kept below the
// window layer so that windows need not know the application object.
const char* AfxGetAppName();
// The application object names itself here for its lifetime; nullptr goes back to the
// executable's name.
void SetAppName(const char* name);
