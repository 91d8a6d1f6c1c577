# Makes the manual page from src/ostrafel.6.in with the build settings and
# the release's date, so that it never disagrees with the program.

# The date is SOURCE_DATE_EPOCH's where the builder sets it, as Debian's tools
# do, and otherwise the latest changelog entry's; never the clock's, so that
# one source gives the same page whenever it is built. An empty one is unset.
# The date is counted here, in math(EXPR)'s 64-bit integers, as string(TIMESTAMP)
# stops at 2038 where CMake's time_t is 32-bit (Debian's i386).
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch STREQUAL "")
  # Twelve digits hold every second before the year 10000, and no number
  # that overflows the sums.
  string(REGEX REPLACE "^0+(.)" "\\1" seconds "${epoch}")
  string(LENGTH "${seconds}" digits)
  set(year 10000)
  if(epoch MATCHES "^[0-9]+$" AND digits LESS_EQUAL 12)
    # The civil date of a day count, by 400-year eras from 0000-03-01, in
    # which a leap day ends each year.
    math(EXPR day "${seconds} / 86400 + 719468")
    math(EXPR era "${day} / 146097")
    math(EXPR day_of_era "${day} - ${era} * 146097")
    math(EXPR year_of_era "(${day_of_era} - ${day_of_era} / 1460 + ${day_of_era} / 36524 - ${day_of_era} / 146096) / 365")
    math(EXPR day_of_year "${day_of_era} - (365 * ${year_of_era} + ${year_of_era} / 4 - ${year_of_era} / 100)")
    math(EXPR month_from_march "(5 * ${day_of_year} + 2) / 153")
    math(EXPR day_of_month "${day_of_year} - (153 * ${month_from_march} + 2) / 5 + 1")
    math(EXPR year "${era} * 400 + ${year_of_era}")
    if(month_from_march LESS 10)
      math(EXPR month "${month_from_march} + 3")
    else()
      math(EXPR month "${month_from_march} - 9")
      math(EXPR year "${year} + 1")
    endif()
  endif()
  # The page's date has a four-digit year.
  if(year GREATER 9999)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}': it must be a whole number of seconds "
      "since 1970-01-01 00:00 UTC, before the year 10000; or empty, to date the manual page by ${OSTRAFEL_CHANGELOG}.")
  endif()
  foreach(part month day_of_month)
    if(${part} LESS 10)
      set(${part} "0${${part}}")
    endif()
  endforeach()
  set(OSTRAFEL_SOURCE_DATE "${year}-${month}-${day_of_month}")
else()
  file(STRINGS "${OSTRAFEL_CHANGELOG}" trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" released "${trailer}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C date -u -d "${released}" +%Y-%m-%d
    OUTPUT_VARIABLE OSTRAFEL_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR OSTRAFEL_SOURCE_DATE STREQUAL "")
    message(FATAL_ERROR "${OSTRAFEL_CHANGELOG}: no date in the latest entry's line '${trailer}'.")
  endif()
endif()

# Sets OUT to roff text that shows TEXT, text as the settings' checks allow,
# character for character on every output device, and FALLBACKS to requests
# for the page's head that let a device lacking a glyph for one of its
# characters (PostScript has none for CJK) print the code point instead.
function(ostrafel_roff_text out fallbacks text)
  # roff's escape character, and characters that groff would print as other
  # glyphs: a hyphen, curly quotes and accents.
  string(REPLACE "\\" "\\e" escaped "${text}")
  string(REPLACE "-" "\\-" escaped "${escaped}")
  string(REPLACE "'" "\\(aq" escaped "${escaped}")
  string(REPLACE "`" "\\(ga" escaped "${escaped}")
  string(REPLACE "^" "\\(ha" escaped "${escaped}")
  string(REPLACE "~" "\\(ti" escaped "${escaped}")
  ostrafel_text_code_points(points fault "${escaped}")
  if(NOT fault STREQUAL "")
    message(FATAL_ERROR "The manual page takes checked text only, not ${fault}.")
  endif()
  # groff reads its input as Latin-1, so characters beyond ASCII go in by
  # their code points.
  set(roff "")
  set(requests ".\\\" What a device has no glyph for shows as its code point.")
  set(defined "")
  foreach(point IN LISTS points)
    if(point LESS 128)
      string(ASCII ${point} character)
      string(APPEND roff "${character}")
      continue()
    endif()
    ostrafel_code_point_hex(hex ${point})
    string(APPEND roff "\\[u${hex}]")
    if(NOT hex IN_LIST defined)
      list(APPEND defined ${hex})
      string(APPEND requests "\n.if !c\\[u${hex}] .fchar \\[u${hex}] <U+${hex}>")
    endif()
  endforeach()
  set(${out} "${roff}" PARENT_SCOPE)
  set(${fallbacks} "${requests}" PARENT_SCOPE)
endfunction()

ostrafel_roff_text(OSTRAFEL_MAN_HOST OSTRAFEL_MAN_FALLBACKS "${OSTRAFEL_SITE_HOST}")

# The page's sample report, as this build prints it.
include("${CMAKE_CURRENT_LIST_DIR}/SampleReport.cmake")
ostrafel_sample_report(OSTRAFEL_MAN_SAMPLE "${PROJECT_VERSION}" "${OSTRAFEL_MAN_HOST}" ${OSTRAFEL_SUCCESS_RATE}
  ${OSTRAFEL_TRIAL_COUNT} "\\-" "\\&...")

set(OSTRAFEL_MAN_PAGE "${PROJECT_BINARY_DIR}/ostrafel.6")
configure_file(src/ostrafel.6.in "${OSTRAFEL_MAN_PAGE}" @ONLY)
