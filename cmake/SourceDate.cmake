# The date that the build stamps on what it makes (the manual page, the files
# in a package): SOURCE_DATE_EPOCH where the builder sets it, otherwise the
# date of the changelog's latest entry, never the clock, so that one source
# gives the same bytes wherever and whenever it is built. Sets
# OSTRAFEL_SOURCE_DATE_EPOCH (seconds) and OSTRAFEL_SOURCE_DATE (YYYY-MM-DD).

set(changelog "${PROJECT_SOURCE_DIR}/packaging/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")

# Its first line names the version, which must be the project's.
file(STRINGS "${changelog}" heading LIMIT_COUNT 1)
if(NOT heading MATCHES "^ostrafel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${changelog} begins '${heading}': its latest entry must be for version ${PROJECT_VERSION}.")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(OSTRAFEL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT OSTRAFEL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${OSTRAFEL_SOURCE_DATE_EPOCH}': it must be whole seconds since 1970.")
  endif()
else()
  # The latest entry's trailer: " -- Name <address>  Tue, 22 Dec 2026 18:00:00 +0000".
  file(STRINGS "${changelog}" trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES
     "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: no date in Debian's form in the latest entry's line '${trailer}'.")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months "${CMAKE_MATCH_2}" month)
  set(year ${CMAKE_MATCH_3})
  set(time "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  set(offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  if(month EQUAL -1)
    message(FATAL_ERROR "${changelog}: '${CMAKE_MATCH_2}' is not a month in '${trailer}'.")
  endif()
  # Days since 1970-01-01 of a date in the proleptic Gregorian calendar, with
  # March as the year's first month so that a leap day comes last.
  math(EXPR month "${month} + 1")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR OSTRAFEL_SOURCE_DATE_EPOCH "${days} * 86400 + ${time} - ${offset}")
endif()

# string(TIMESTAMP) reads SOURCE_DATE_EPOCH in place of the clock.
set(builder_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${OSTRAFEL_SOURCE_DATE_EPOCH}")
string(TIMESTAMP OSTRAFEL_SOURCE_DATE "%Y-%m-%d" UTC)
if(builder_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${builder_epoch}")
endif()
