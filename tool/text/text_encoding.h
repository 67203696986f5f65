// What a text's bytes are: UTF-8, or for the program's own text export
// (TARNWL.TXT) Windows-1252.
#pragma once

enum class TextEncoding { Utf8, Windows1252 };
