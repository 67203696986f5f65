# Turns Unicode CLDR's windowsZones.xml into a C++ table of IANA zone names and
# the Windows time zones that hold their rules, run at build time:
#   cmake -DSOURCE=windowsZones.xml -DTARGET=windows_zone_names.inc -P windows_zone_names.cmake
file(STRINGS "${SOURCE}" lines REGEX "<mapZone ")
set(rows "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "other=\"([^\"]+)\" territory=\"([^\"]+)\" type=\"([^\"]+)\"")
    continue()
  endif()
  set(windows_name "${CMAKE_MATCH_1}")
  set(territory "${CMAKE_MATCH_2}")
  string(REPLACE " " ";" iana_names "${CMAKE_MATCH_3}")
  # The row of territory 001 names each Windows zone's main IANA zone.
  set(main 0)
  if(territory STREQUAL "001")
    set(main 1)
  endif()
  foreach(iana IN LISTS iana_names)
    string(APPEND rows "    {\"${iana}\", \"${windows_name}\", ${main}},\n")
  endforeach()
endforeach()
file(WRITE "${TARGET}.new" "// Made from Unicode CLDR's windowsZones.xml at build time.\n${rows}")
file(COPY_FILE "${TARGET}.new" "${TARGET}" ONLY_IF_DIFFERENT)
file(REMOVE "${TARGET}.new")
