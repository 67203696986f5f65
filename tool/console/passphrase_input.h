// The passphrase of an encrypted backup: asked at the console without echo,
// or read from a file for scheduled backups. Never shown, logged or written.
#pragma once

#include <string>

#include "tool/secrets/secret_text.h"

// Asks at the console (twice when `confirm`), reading what is typed without
// echo. Answers an empty text, or why there is no passphrase.
std::string AskPassphrase(bool confirm, SecretText& passphrase);

// The file's first line, without its line end, byte for byte: no code page is
// read into it (what is typed at the console is taken as UTF-8).
std::string ReadPassphraseFile(const std::string& name, SecretText& passphrase);

// For a passphrase that opened nothing: why, when the passphrase file's first line
// is not UTF-8 (a file saved in another code page); empty otherwise.
std::string PassphraseFileNote(const std::string& name);

// --passphrase-file when given, otherwise the console.
std::string GetPassphrase(const std::string& file, bool confirm, SecretText& passphrase);
