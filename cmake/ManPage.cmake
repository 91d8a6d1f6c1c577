# Makes the manual page from src/ostrafel.6.in with the build settings and
# the source's date, so that it never disagrees with the program, and gzips it
# for installing.

# Escapes TEXT for running roff text: a backslash is roff's escape character.
function(ostrafel_roff_text out text)
  string(REPLACE "\\" "\\e" escaped "${text}")
  string(REPLACE "-" "\\-" escaped "${escaped}")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

ostrafel_roff_text(OSTRAFEL_MAN_HOST "${OSTRAFEL_SITE_HOST}")

# A real report's rolls, with the verdicts that this build's rate gives them.
set(sample_rolls 66 65 66 35 97 69 23 2 64 10 64 17 16 61 66 82 48 77 0 8)
set(OSTRAFEL_MAN_SAMPLE "Ostrafel ${PROJECT_VERSION} (${OSTRAFEL_MAN_HOST})\nChaosSuccessRate = ${OSTRAFEL_SUCCESS_RATE}")
set(shown 0)
foreach(roll IN LISTS sample_rolls)
  if(shown EQUAL OSTRAFEL_TRIAL_COUNT)
    break()
  endif()
  if(roll LESS OSTRAFEL_SUCCESS_RATE)
    string(APPEND OSTRAFEL_MAN_SAMPLE "\nRandom = ${roll}  \\- Mix Success!!!")
  else()
    string(APPEND OSTRAFEL_MAN_SAMPLE "\nRandom = ${roll}  \\- Mix Fail")
  endif()
  math(EXPR shown "${shown} + 1")
endforeach()
if(OSTRAFEL_TRIAL_COUNT GREATER shown)
  string(APPEND OSTRAFEL_MAN_SAMPLE "\n\\&...")
endif()

set(OSTRAFEL_MAN_PAGE "${PROJECT_BINARY_DIR}/ostrafel.6")
configure_file(src/ostrafel.6.in "${OSTRAFEL_MAN_PAGE}" @ONLY)

# Windows has no use for a roff page; elsewhere it is installed gzipped.
if(NOT WIN32)
  ostrafel_gzip(OSTRAFEL_INSTALLED_MAN_PAGE "${OSTRAFEL_MAN_PAGE}")
endif()
