// The system's tz database through the C runtime: TZ names the zone, localtime
// applies its rules.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "store/digits.h"

#include "tool/time/time_zones.h"

namespace {

std::string ZoneFolder()
{
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

// A name from an imported file becomes a path: only the letters of real zone
// names, no way out of the zone folder.
bool IsZoneName(const std::string& name)
{
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/' ||
        name.find("..") != std::string::npos || name.find("//") != std::string::npos)
        return false;
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) ||
                             c == '/' || c == '_' || c == '-' || c == '+';
        if (!allowed)
            return false;
    }
    return true;
}

// A compiled zone file: glibc takes any other TZ value silently as UTC.
bool ZoneFileExists(const std::string& name)
{
    if (!IsZoneName(name))
        return false;
    const std::string path = ZoneFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char magic[4] = {};
    const bool isZone = std::fread(magic, 1, 4, file) == 4 && magic[0] == 'T' && magic[1] == 'Z' &&
                        magic[2] == 'i' && magic[3] == 'f';
    std::fclose(file);
    return isZone;
}

// TZ is set only when the zone changes: glibc reads the zone's file again at each change.
std::string zoneInUse;
bool zoneInUseKnown = false;

void UseZone(const std::string& name)
{
    if (zoneInUse == name && zoneInUseKnown)
        return;
    setenv("TZ", (":" + name).c_str(), 1);
    tzset();
    zoneInUse = name;
    zoneInUseKnown = true;
}

}  // namespace

namespace system_zones {

std::optional<LocalStamp> LocalTime(const std::string& name, std::int64_t utcSeconds)
{
    if (!(zoneInUseKnown && zoneInUse == name) && !ZoneFileExists(name))
        return std::nullopt;
    UseZone(name);
    return MachineLocalTime(utcSeconds);
}

// The machine's zone is the same database's: its name gives the same times back.
std::string MachineZoneNameAt(std::int64_t /*utcSeconds*/, const LocalStamp& /*local*/)
{
    if (const char* tz = std::getenv("TZ")) {
        std::string name = tz;
        if (!name.empty() && name.front() == ':')
            name.erase(0, 1);
        const std::string prefix = ZoneFolder() + "/";
        if (name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
        return ZoneFileExists(name) ? name : std::string();
    }
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
    const std::size_t at = target.find("zoneinfo/");
    if (!error && at != std::string::npos) {
        const std::string name = target.substr(at + 9);
        if (ZoneFileExists(name))
            return name;
    }
    return {};
}

std::optional<LocalStamp> MachineLocalTime(std::int64_t utcSeconds)
{
    const std::time_t moment = utcSeconds;
    std::tm local{};
    if (!localtime_r(&moment, &local))
        return std::nullopt;
    return StampOfTm(local);
}

std::optional<std::int64_t> MachineUtc(const LocalStamp& local)
{
    tzset();
    std::tm moment = TmOf(local);
    const std::time_t utc = std::mktime(&moment);
    if (utc == static_cast<std::time_t>(-1) && !(local.year == 1969 && local.month == 12))
        return std::nullopt;
    return utc;
}

}  // namespace system_zones
