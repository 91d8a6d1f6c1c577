# Builds the Windows zip from BUILD_DIR, checks that it holds one folder with
# the program and its texts (Windows line ends), and runs the program from
# it under EMULATOR.
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DEMULATOR=... -DVERSION=... -DRATE=... -DCOUNT=...
#         -P zip.cmake
set(made_in "${WORK_DIR}/zip")
file(REMOVE_RECURSE "${made_in}")
execute_process(COMMAND "${CPACK}" -G ZIP --config "${BUILD_DIR}/CPackConfig.cmake" -B "${made_in}"
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
# Brackets, stars and question marks of the path are no pattern.
string(REGEX REPLACE "([][*?])" "[\\1]" made_in_pattern "${made_in}")
file(GLOB PACKAGE "${made_in_pattern}/*.zip")
if(NOT status EQUAL 0 OR NOT PACKAGE)
  message(FATAL_ERROR "cpack -G ZIP made no zip in ${made_in} (${status}):\n${log}")
endif()
get_filename_component(file_name "${PACKAGE}" NAME)
set(folder "ostrafel-${VERSION}-win64")
if(NOT file_name STREQUAL "${folder}.zip")
  message(FATAL_ERROR "the zip is named '${file_name}', not ${folder}.zip")
endif()

set(unpacked "${WORK_DIR}/unpacked")
file(REMOVE_RECURSE "${unpacked}")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${PACKAGE}" WORKING_DIRECTORY "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "([][*?])" "[\\1]" unpacked_pattern "${unpacked}")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${unpacked}" "${unpacked_pattern}/*")
list(SORT files)
set(expected "${folder}/LICENSE.txt;${folder}/README.txt;${folder}/ostrafel.exe")
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds '${files}', not '${expected}'")
endif()
foreach(text LICENSE.txt README.txt)
  # On the bytes, one a word: file(READ) of text would drop the CRs.
  file(READ "${unpacked}/${folder}/${text}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REPLACE "0d 0a " "" bare "${bytes}")
  if(bare STREQUAL bytes OR bare MATCHES "(^| )0[ad] ")
    message(FATAL_ERROR "${text} has lines not ended by CR LF")
  endif()
endforeach()

set(PROGRAM "${unpacked}/${folder}/ostrafel.exe")
set(LINE_END CRLF)
include("${CMAKE_CURRENT_LIST_DIR}/../check_report.cmake")
