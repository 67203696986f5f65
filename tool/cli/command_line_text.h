// Texts typed on the command line, as the diary's Windows-1252 bytes.
#pragma once

#include <string>

// Natively the terminal gives UTF-8 (bytes that are no UTF-8 are taken as
// they are); on Windows the process gets the ANSI code page's bytes. A
// character Windows-1252 has no byte for cannot occur in an entry; it becomes
// a byte no entry typed holds either.
std::string Windows1252FromCommandLine(const std::string& argument);
