// Standard base64 (RFC 4648, section 4) without padding, as the age format
// writes it; decoding takes only the canonical form.
#pragma once

#include <string>
#include <vector>

std::string EncodeBase64Raw(const unsigned char* bytes, std::size_t size);

// False for any other character, `=` padding, a length no encoding has, or
// set bits beyond the last byte.
bool DecodeBase64Raw(const std::string& text, std::vector<unsigned char>& bytes);
