#include "tool/text/iso_date.h"

#include <cstdio>

std::string IsoDateText(int year, int month, int day)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}
