// The tool's bytes as the UTF-16 characters a console shows, converted piece
// by piece as they are written.
#pragma once

#include <string>
#include <string_view>

#include "tool/text/text_encoding.h"

// What the bytes written to the standard streams are.
using ConsoleEncoding = TextEncoding;

class ConsoleTextDecoder {
public:
    explicit ConsoleTextDecoder(ConsoleEncoding encoding = ConsoleEncoding::Utf8)
        : encoding_(encoding)
    {}

    // The characters of `bytes`. A UTF-8 sequence cut at the end of a piece is
    // kept for the next; a byte that starts no valid sequence becomes U+FFFD.
    std::u16string Decode(std::string_view bytes);
    // What is left of a cut sequence: U+FFFD, or nothing.
    std::u16string Finish();
    // Finishes the bytes so far and reads the next ones as `encoding`.
    std::u16string SwitchTo(ConsoleEncoding encoding);

private:
    ConsoleEncoding encoding_;
    std::string pending_;  // the start of a UTF-8 sequence cut by the piece's end
};
