// Texts of the program's string table.
#pragma once

#include <windows.h>

#include <string>

// Empty when the string table has no text with that id.
std::string LoadResourceString(UINT id);
