# Fails unless every text of the source that states a shipped setting (the
# success rate, the roll count, the web-site host) states the value of
# cmake/Shipped.cmake, naming the text and what it says where one does not.
# The sources of the manual page and of the players' README state none: the
# build writes in its own values.
#   cmake -DSOURCE_DIR=... -DVERSION=... -P shipped_values.cmake
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Shipped.cmake")
set(shipped_rate "${OSTRAFEL_SHIPPED_SUCCESS_RATE}")
set(shipped_count "${OSTRAFEL_SHIPPED_TRIAL_COUNT}")
set(shipped_host "${OSTRAFEL_SHIPPED_SITE_HOST}")

# The ways the texts state a value, as SETTING|EXPRESSION: the expression's
# second group is the value, its first what comes before it. They are
# matched on the text with each run of blanks and line breaks made one space.
set(statements
  "rate|(\\| `OSTRAFEL_SUCCESS_RATE` \\| )`([^`]*)`"
  "rate|(^|[^0-9.])([0-9]+) ?(%|percent)"
  "rate|([Rr]ate of |[Rr]ate is |[Rr]ate = )([0-9]+)"
  "count|(\\| `OSTRAFEL_TRIAL_COUNT` \\| )`([^`]*)`"
  "count|(^|[^0-9.])([0-9]+) (numbers|rolls|mix attempts|attempts) "
  "count|(^|[^0-9.])([0-9]+) at [0-9]+ ?(%|percent)"
  "count|([Cc]ount of |[Cc]ount is |[Cc]ount = )([0-9]+)"
  "host|(\\| `OSTRAFEL_SITE_HOST` \\| )`([^`]*)`"
  "host|(Homepage: https?://)([^/ ]+)"
  "host|(Source: https?://)([^/ ]+)"
  "host|(Ostrafel [0-9.]+ \\()([^) ]*)\\)")

# Sets the variable FOUND to what TEXT states, as SETTING=VALUE|PHRASE entries.
function(stated found text)
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  set(result "")
  foreach(statement IN LISTS statements)
    string(REGEX MATCH "^([a-z]+)\\|(.*)$" statement "${statement}")
    set(setting "${CMAKE_MATCH_1}")
    set(expression "${CMAKE_MATCH_2}")
    string(REGEX MATCHALL "${expression}" phrases "${text}")
    foreach(phrase IN LISTS phrases)
      string(REGEX MATCH "${expression}" phrase "${phrase}")
      set(value "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "^[ (]" "" phrase "${phrase}")
      list(APPEND result "${setting}=${value}|${phrase}")
    endforeach()
  endforeach()
  set(${found} "${result}" PARENT_SCOPE)
endfunction()

set(stale "")
# Appends to STALE each statement in the file NAME's TEXT of a value that is
# not the shipped one.
function(check_stated name text)
  stated(found "${text}")
  foreach(entry IN LISTS found)
    string(REGEX MATCH "^([a-z]+)=([^|]*)\\|(.*)$" entry "${entry}")
    if(NOT CMAKE_MATCH_2 STREQUAL shipped_${CMAKE_MATCH_1})
      string(APPEND stale "\n  ${name}: '${CMAKE_MATCH_3}' says ${CMAKE_MATCH_2}, "
                          "but the shipped ${CMAKE_MATCH_1} is ${shipped_${CMAKE_MATCH_1}}")
    endif()
  endforeach()
  set(stale "${stale}" PARENT_SCOPE)
endfunction()

foreach(name README.md HACKING.md debian/control debian/copyright)
  file(READ "${SOURCE_DIR}/${name}" text)
  check_stated(${name} "${text}")
  # The README's settings table gives each default.
  if(name STREQUAL "README.md")
    foreach(variable OSTRAFEL_SITE_HOST OSTRAFEL_SUCCESS_RATE OSTRAFEL_TRIAL_COUNT)
      if(NOT text MATCHES "\n\\| `${variable}` \\| `")
        string(APPEND stale "\n  README.md: its settings table gives no default for ${variable}")
      endif()
    endforeach()
  endif()
endforeach()

# The changelog's entries for this release: its own, and those of later
# uploads of it above it (a binNMU's); older ones tell what their own
# release shipped.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Changelog.cmake")
ostrafel_release_heading_pattern(release_heading "${VERSION}")
file(READ "${SOURCE_DIR}/debian/changelog" changelog)
while(changelog MATCHES "${release_heading}")
  string(REGEX MATCH "^[^\n]*" heading "${changelog}")
  string(FIND "${changelog}" "\n -- " end)
  string(SUBSTRING "${changelog}" 0 ${end} entry)
  check_stated("debian/changelog's entry '${heading}'" "${entry}")
  # On past the entry's trailer line and the blank lines after it.
  string(SUBSTRING "${changelog}" ${end} -1 changelog)
  string(REGEX REPLACE "^\n -- [^\n]*\n*" "" changelog "${changelog}")
endwhile()

foreach(page src/ostrafel.6.in data/README.in)
  file(READ "${SOURCE_DIR}/${page}" text)
  stated(found "${text}")
  foreach(entry IN LISTS found)
    string(REGEX MATCH "^([a-z]+)=([^|]*)\\|(.*)$" entry "${entry}")
    string(APPEND stale "\n  ${page}: '${CMAKE_MATCH_3}' states the ${CMAKE_MATCH_1} itself, "
                        "where the build's own value belongs")
  endforeach()
endforeach()

if(NOT stale STREQUAL "")
  message(FATAL_ERROR "Texts that do not state the shipped settings of cmake/Shipped.cmake:${stale}")
endif()
message(STATUS "the texts state the shipped settings: rate ${shipped_rate}, "
               "${shipped_count} rolls, host ${shipped_host}")
