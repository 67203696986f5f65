// Local time in a named zone (the IANA names other diary programs record) and
// this machine's own zone, with daylight saving time as each zone had it on
// the day. Natively the system's tz database (/usr/share/zoneinfo) answers,
// through the C runtime; on Windows its own zone registry, reached by the
// IANA-to-Windows names of Unicode CLDR built into the tool, with each zone's
// other names (CLDR's and the tz database's links) and, for a zone Windows has
// none for, the tz database's rule of today.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "tool/time/civil_time.h"

// The local time at `utcSeconds` in the zone `name` ("America/Boise", "UTC",
// "Etc/GMT+5"); nothing when this machine does not know the zone. Natively it
// leaves TZ set to the zone last asked for: an import's business, never an export's.
std::optional<LocalStamp> LocalTimeInZone(const std::string& name, std::int64_t utcSeconds);

// A moment of this machine's local time (TZ, or the system's zone), the way
// the program stamped it, as UTC with a zone name that gives that same local
// time back: the machine zone's IANA name where it does, else the fixed
// offset "Etc/GMT-2" of the moment (else "UTC", the stamp itself taken as UTC).
// A local time shown twice (the autumn change of clocks) is the earlier moment.
struct ZonedMoment {
    std::int64_t utcSeconds;
    std::string zone;
};
ZonedMoment MachineMoment(const LocalStamp& local);

// The part each build answers in its own way.
namespace system_zones {
// A local stamp for the C runtime's mktime (daylight saving time left to it), and back.
std::tm TmOf(const LocalStamp& local);
LocalStamp StampOfTm(const std::tm& local);

std::optional<LocalStamp> LocalTime(const std::string& name, std::int64_t utcSeconds);
// UTC of a local moment on this machine, or nothing when the runtime cannot say.
std::optional<std::int64_t> MachineUtc(const LocalStamp& local);
// The local time of this machine at `utcSeconds`, as the program stamps.
std::optional<LocalStamp> MachineLocalTime(std::int64_t utcSeconds);
// The IANA name of the machine's zone when it gives `local` at `utcSeconds`, else empty.
std::string MachineZoneNameAt(std::int64_t utcSeconds, const LocalStamp& local);
}  // namespace system_zones
