#include "tool/time/time_zones.h"

#include <cstdlib>

namespace {

// "UTC", "GMT", "Etc/GMT+5" and the like: fixed offsets, the same on every
// machine. Etc/GMT+5 is five hours behind UTC (POSIX signs).
std::optional<std::int64_t> FixedOffset(const std::string& name)
{
    if (name == "UTC" || name == "Etc/UTC" || name == "GMT" || name == "Etc/GMT" ||
        name == "Etc/Universal" || name == "Etc/Zulu" || name == "Zulu" || name == "Universal")
        return 0;
    const std::string prefix = "Etc/GMT";
    if (name.size() < prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const char sign = name[prefix.size()];
    const std::string digits = name.substr(prefix.size() + 1);
    if ((sign != '+' && sign != '-') || digits.empty() || digits.size() > 2 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int hours = std::atoi(digits.c_str());
    if (hours > (sign == '+' ? 12 : 14))
        return std::nullopt;
    return static_cast<std::int64_t>(sign == '+' ? -hours : hours) * 3600;
}

std::string FixedZoneName(std::int64_t offsetSeconds)
{
    if (offsetSeconds == 0)
        return "UTC";
    const std::int64_t hours = offsetSeconds / 3600;
    return "Etc/GMT" + std::string(hours > 0 ? "-" : "+") +
           std::to_string(hours > 0 ? hours : -hours);
}

}  // namespace

std::optional<LocalStamp> LocalTimeInZone(const std::string& name, std::int64_t utcSeconds)
{
    if (const std::optional<std::int64_t> offset = FixedOffset(name))
        return StampOfSeconds(utcSeconds + *offset);
    return system_zones::LocalTime(name, utcSeconds);
}

namespace {

// A local time that the autumn change of clocks shows twice is the earlier
// moment on both builds: glibc's mktime gives that one, Windows' the later.
std::int64_t EarliestMomentOf(const LocalStamp& local, std::int64_t utc)
{
    for (const std::int64_t back : {7200, 3600, 1800}) {
        if (system_zones::MachineLocalTime(utc - back) == local)
            return utc - back;
    }
    return utc;
}

}  // namespace

ZonedMoment MachineMoment(const LocalStamp& local)
{
    std::optional<std::int64_t> utc = system_zones::MachineUtc(local);
    // A local time that a change of clocks skipped has no moment of its own.
    if (!utc || system_zones::MachineLocalTime(*utc) != local)
        return {SecondsOfStamp(local), "UTC"};
    utc = EarliestMomentOf(local, *utc);
    if (std::string name = system_zones::MachineZoneNameAt(*utc, local); !name.empty())
        return {*utc, name};
    const std::int64_t offset = SecondsOfStamp(local) - *utc;
    if (offset % 3600 == 0 && FixedOffset(FixedZoneName(offset)))
        return {*utc, FixedZoneName(offset)};
    return {SecondsOfStamp(local), "UTC"};
}

namespace system_zones {

std::tm TmOf(const LocalStamp& local)
{
    std::tm moment{};
    moment.tm_year = local.year - 1900;
    moment.tm_mon = local.month - 1;
    moment.tm_mday = local.day;
    moment.tm_hour = local.hour;
    moment.tm_min = local.minute;
    moment.tm_sec = local.second;
    moment.tm_isdst = -1;
    return moment;
}

LocalStamp StampOfTm(const std::tm& local)
{
    LocalStamp stamp;
    stamp.year = local.tm_year + 1900;
    stamp.month = local.tm_mon + 1;
    stamp.day = local.tm_mday;
    stamp.hour = local.tm_hour;
    stamp.minute = local.tm_min;
    stamp.second = local.tm_sec;
    return stamp;
}

}  // namespace system_zones
