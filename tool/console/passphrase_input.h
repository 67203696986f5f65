// The passphrase of an encrypted backup: asked at the console without echo,
// or read from a file for scheduled backups. Never shown, logged or written.
#pragma once

#include <string>

#include "tool/secrets/secret_text.h"

// Asks at the console (twice when `confirm`), reading what is typed without
// echo. Answers an empty text, or why there is no passphrase.
std::string AskPassphrase(bool confirm, SecretText& passphrase);

// The file's first line, without its line end.
std::string ReadPassphraseFile(const std::string& name, SecretText& passphrase);

// --passphrase-file when given, otherwise the console.
std::string GetPassphrase(const std::string& file, bool confirm, SecretText& passphrase);
