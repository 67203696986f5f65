#include "tool/text/number_text.h"

std::string WithThousands(std::int64_t value)
{
    const bool negative = value < 0;
    std::string digits = std::to_string(value);
    if (negative)
        digits.erase(0, 1);
    std::string grouped;
    const std::size_t length = digits.size();
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

std::string CountOf(std::int64_t count, const char* one, const char* many)
{
    return WithThousands(count) + " " + (count == 1 ? one : many);
}
