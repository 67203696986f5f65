// Windows' own zone registry: CLDR's table finds the Windows zone of an IANA
// name (or of another name of the same zone, as CLDR and the tz database list
// them; else the tz database's rule of today stands in),
// GetTimeZoneInformationForYear its rules for the year (with the registry's
// dynamic daylight saving time), and the local time follows from them.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "tool/time/time_zones.h"
#include "tool/time/zone_rule_win32.h"

namespace {

struct ZoneName {
    const char* iana;
    const char* windows;
    int main;  // 1: the IANA zone that stands for the Windows zone
};

const ZoneName kZoneNames[] = {
#include "windows_zone_names.inc"
};

// Two names of one zone: "Asia/Kolkata" and "Asia/Calcutta".
struct ZoneAlias {
    const char* name;
    const char* other;
};

const ZoneAlias kZoneAliases[] = {
#include "windows_zone_aliases.inc"
};

// A zone of the tz database and its rule of today, "CET-1CEST,M3.5.0,M10.5.0/3".
struct ZoneRule {
    const char* name;
    const char* rule;
};

const ZoneRule kZoneRules[] = {
#include "windows_zone_rules.inc"
};

// Where a zone's times come from: Windows' registry, else the tz database's rule of today.
struct ZoneSource {
    const char* windows = nullptr;
    const char* rule = nullptr;
};

const char* WindowsZoneOfName(const std::string& iana)
{
    for (const ZoneName& row : kZoneNames) {
        if (iana == row.iana)
            return row.windows;
    }
    return nullptr;
}

const char* RuleOfName(const std::string& iana)
{
    for (const ZoneRule& row : kZoneRules) {
        if (iana == row.name)
            return row.rule;
    }
    return nullptr;
}

// CLDR's table names many zones by an older name than the one a file records
// ("Asia/Calcutta" for "Asia/Kolkata"), and links chain ("Europe/Uzhgorod" to
// "Europe/Kyiv" to "Europe/Kiev"): every name reachable through the pairs is
// tried. A zone newer than CLDR's table (or one Windows has none for, "CET")
// follows the tz database's rule of today.
ZoneSource FindZone(const std::string& iana)
{
    std::vector<std::string> names = {iana};
    std::set<std::string> seen = {iana};
    for (std::size_t next = 0; next < names.size(); ++next) {
        if (const char* windows = WindowsZoneOfName(names[next]))
            return {windows, nullptr};
        for (const ZoneAlias& pair : kZoneAliases) {
            const char* other = names[next] == pair.name    ? pair.other
                                : names[next] == pair.other ? pair.name
                                                            : nullptr;
            if (other && seen.insert(other).second)
                names.emplace_back(other);
        }
    }
    for (const std::string& name : names) {
        if (const char* rule = RuleOfName(name))
            return {nullptr, rule};
    }
    return {};
}

const ZoneSource& ZoneOf(const std::string& iana)
{
    static std::map<std::string, ZoneSource> known;
    auto found = known.find(iana);
    if (found == known.end())
        found = known.emplace(iana, FindZone(iana)).first;
    return found->second;
}

std::string IanaZoneOf(const std::string& windows)
{
    for (const ZoneName& row : kZoneNames) {
        if (row.main && windows == row.windows)
            return row.iana;
    }
    return {};
}

SYSTEMTIME SystemTimeOf(const LocalStamp& stamp)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(stamp.year);
    time.wMonth = static_cast<WORD>(stamp.month);
    time.wDay = static_cast<WORD>(stamp.day);
    time.wDayOfWeek = static_cast<WORD>(WeekdayOf(stamp.year, stamp.month, stamp.day));
    time.wHour = static_cast<WORD>(stamp.hour);
    time.wMinute = static_cast<WORD>(stamp.minute);
    time.wSecond = static_cast<WORD>(stamp.second);
    return time;
}

LocalStamp StampOf(const SYSTEMTIME& time)
{
    LocalStamp stamp;
    stamp.year = time.wYear;
    stamp.month = time.wMonth;
    stamp.day = time.wDay;
    stamp.hour = time.wHour;
    stamp.minute = time.wMinute;
    stamp.second = time.wSecond;
    return stamp;
}

// The rules of one zone in one year, looked up once: an import asks for the same few many times.
const TIME_ZONE_INFORMATION* RulesFor(const char* windowsZone, int year)
{
    static std::map<std::pair<std::string, int>, std::pair<bool, TIME_ZONE_INFORMATION>> known;
    const auto key = std::make_pair(std::string(windowsZone), year);
    auto found = known.find(key);
    if (found == known.end()) {
        DYNAMIC_TIME_ZONE_INFORMATION zone{};
        MultiByteToWideChar(CP_UTF8, 0, windowsZone, -1, zone.TimeZoneKeyName,
                            static_cast<int>(sizeof zone.TimeZoneKeyName / sizeof(WCHAR)) - 1);
        TIME_ZONE_INFORMATION rules{};
        const bool ok =
            GetTimeZoneInformationForYear(static_cast<USHORT>(year), &zone, &rules) != FALSE;
        found = known.emplace(key, std::make_pair(ok, rules)).first;
    }
    return found->second.first ? &found->second.second : nullptr;
}

// SYSTEMTIME holds the years 1601 to 30827.
bool InSystemTimeRange(int year) { return year >= 1602 && year <= 9999; }

}  // namespace

namespace system_zones {

std::optional<LocalStamp> LocalTime(const std::string& name, std::int64_t utcSeconds)
{
    const ZoneSource& zone = ZoneOf(name);
    const char* windowsZone = zone.windows;
    const LocalStamp utc = StampOfSeconds(utcSeconds);
    if (!InSystemTimeRange(utc.year))
        return std::nullopt;
    if (zone.rule) {
        TIME_ZONE_INFORMATION rules{};
        const SYSTEMTIME universal = SystemTimeOf(utc);
        SYSTEMTIME local{};
        if (!RulesOfPosixZone(zone.rule, rules) ||
            !SystemTimeToTzSpecificLocalTime(&rules, &universal, &local))
            return std::nullopt;
        return StampOf(local);
    }
    if (!windowsZone)
        return std::nullopt;
    // The year's rules; near New Year the local year may be the next or the last.
    int year = utc.year;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TIME_ZONE_INFORMATION* rules = RulesFor(windowsZone, year);
        if (!rules)
            return std::nullopt;
        const SYSTEMTIME universal = SystemTimeOf(utc);
        SYSTEMTIME local{};
        if (!SystemTimeToTzSpecificLocalTime(rules, &universal, &local))
            return std::nullopt;
        if (local.wYear == year || attempt == 1)
            return StampOf(local);
        year = local.wYear;
    }
    return std::nullopt;
}

std::optional<std::int64_t> MachineUtc(const LocalStamp& local)
{
    _tzset();
    std::tm moment = TmOf(local);
    const __time64_t utc = _mktime64(&moment);
    if (utc == -1)
        return std::nullopt;
    return static_cast<std::int64_t>(utc);
}

std::optional<LocalStamp> MachineLocalTime(std::int64_t utcSeconds)
{
    const __time64_t moment = utcSeconds;
    std::tm local{};
    if (_localtime64_s(&local, &moment) != 0)
        return std::nullopt;
    return StampOfTm(local);
}

// The C runtime follows TZ when it is set, and then the system's zone says nothing of it.
std::string MachineZoneNameAt(std::int64_t utcSeconds, const LocalStamp& local)
{
    if (const char* tz = std::getenv("TZ"); tz && *tz)
        return {};
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return {};
    char windowsZone[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, zone.TimeZoneKeyName, -1, windowsZone, sizeof windowsZone - 1,
                        nullptr, nullptr);
    const std::string name = IanaZoneOf(windowsZone);
    if (name.empty() || LocalTime(name, utcSeconds) != local)
        return {};
    return name;
}

}  // namespace system_zones
