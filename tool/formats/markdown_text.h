// Entry texts as Markdown paragraphs that read back as the same text.
#pragma once

#include <string>

// `text` (UTF-8) as one Markdown paragraph: each character a Markdown reader
// (CommonMark with GitHub's tables and strike-through) would take as markup
// where it stands is escaped, and nothing else, so that "Great day!" stays as
// it is. Line breaks become hard breaks; empty lines still part paragraphs.
std::string MarkdownParagraph(const std::string& text);
