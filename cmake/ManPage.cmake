# Makes the manual page from src/ostrafel.6.in with the build settings and
# the release's date, so that it never disagrees with the program.

# The date is SOURCE_DATE_EPOCH's (cmake/SourceDateEpoch.cmake) where the
# builder sets it, and otherwise the latest changelog entry's; never the
# clock's, so that one source gives the same page whenever it is built.
if(NOT DEFINED OSTRAFEL_SOURCE_DATE)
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
