// Notes that another program keeps as HTML (Daylio's): "<br>" is a line
// break and character references ("&amp;", "&#39;", "&#x263A;") are the
// characters they name; any other tag is left as it stands.
#pragma once

#include <string>

std::string PlainOfHtmlNote(const std::string& note);
