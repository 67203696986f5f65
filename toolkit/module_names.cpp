#include "toolkit/module_names.h"

#include <windows.h>

namespace {

const char* givenAppName = nullptr;

size_t FileNameStart(const std::string& path)
{
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot within the file-name part, or npos.
size_t ExtensionDot(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < FileNameStart(path))
        return std::string::npos;
    return dot;
}

}  // namespace

std::string ModulePath()
{
    char path[MAX_PATH * 2] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return std::string();
    return std::string(path, length);
}

std::string ModuleFolder()
{
    std::string path = ModulePath();
    return path.substr(0, FileNameStart(path));
}

std::string NameWithoutExtension(const std::string& path)
{
    size_t start = FileNameStart(path);
    size_t dot = ExtensionDot(path);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string WithHelpExtension(const std::string& path)
{
    return path.substr(0, ExtensionDot(path)) + ".HLP";
}

const char* AfxGetAppName()
{
    if (givenAppName)
        return givenAppName;
    static const std::string executableName = NameWithoutExtension(ModulePath());
    return executableName.c_str();
}

void SetAppName(const char* name) { givenAppName = name; }
