# Turns the other names of IANA zones into a C++ table of pairs of names for
# one zone, run at build time: Unicode CLDR's timezone.xml lists each zone's
# names (its first the one windowsZones.xml uses), the tz database's links
# (tzdata.zi, when given) the current names of old ones and the reverse.
#   cmake -DCLDR=timezone.xml [-DTZDATA=tzdata.zi] -DTARGET=windows_zone_aliases.inc
#         -P windows_zone_aliases.cmake
set(rows "")
file(STRINGS "${CLDR}" lines REGEX "<type [^>]*alias=\"[^\"]+ [^\"]+\"")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "alias=\"([^\"]+)\"")
    continue()
  endif()
  string(REPLACE " " ";" names "${CMAKE_MATCH_1}")
  list(GET names 0 first)
  list(REMOVE_AT names 0)
  foreach(name IN LISTS names)
    string(APPEND rows "    {\"${name}\", \"${first}\"},\n")
  endforeach()
endforeach()
if(TZDATA AND EXISTS "${TZDATA}")
  file(STRINGS "${TZDATA}" links REGEX "^L [^ ]+ [^ ]+$")
  foreach(line IN LISTS links)
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 1 target)
    list(GET fields 2 name)
    string(APPEND rows "    {\"${name}\", \"${target}\"},\n")
  endforeach()
endif()
file(WRITE "${TARGET}.new" "// Made from Unicode CLDR's timezone.xml and the tz database's links at build time.\n${rows}")
file(COPY_FILE "${TARGET}.new" "${TARGET}" ONLY_IF_DIFFERENT)
file(REMOVE "${TARGET}.new")
