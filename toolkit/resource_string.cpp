#include "toolkit/resource_string.h"

std::string LoadResourceString(UINT id)
{
    char text[256] = {};
    int length = LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}
