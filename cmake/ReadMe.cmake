# Makes the players' README, which the install ships beside the licence,
# from data/README.in with the build settings and the sample report of the
# manual page, as this build's program prints it. The project's README.md,
# for those who build it, stays in the source.
include("${CMAKE_CURRENT_LIST_DIR}/SampleReport.cmake")
ostrafel_sample_report(sample "${PROJECT_VERSION}" "${OSTRAFEL_SITE_HOST}" ${OSTRAFEL_SUCCESS_RATE}
  ${OSTRAFEL_TRIAL_COUNT} "-" "...")
string(REPLACE "\n" "\n    " sample "${sample}")
set(OSTRAFEL_README_SAMPLE "    ${sample}")
string(REPLACE "GNU" "GCC" OSTRAFEL_README_COMPILER "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
set(OSTRAFEL_README "${PROJECT_BINARY_DIR}/README")
configure_file(data/README.in "${OSTRAFEL_README}" @ONLY)
