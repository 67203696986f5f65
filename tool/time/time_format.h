// Reading a date and time written by a strftime format, as jrnl's timeformat
// setting writes its entry lines ("%d.%m.%Y %H:%M" gives "09.06.2013 15:39").
#pragma once

#include <cstddef>
#include <string>

#include "tool/time/civil_time.h"

// Reads `text` from `at` as `format` (%Y %y %m %d %e %H %I %M %S %p %b %B %h
// %a %A %F %R %T %r %%; month and day names in English) into `stamp` and
// moves `at` past it; false when it does not match or is no real date and time.
bool ReadTimeFormat(const std::string& format, const std::string& text, std::size_t& at,
                    LocalStamp& stamp);
// Whether ReadTimeFormat knows every conversion of `format`.
bool IsKnownTimeFormat(const std::string& format);
