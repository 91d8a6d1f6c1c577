# Compresses FILE into FILE.gz at build time, as Debian asks of installed
# pages and changelogs: -9 at most, -n with no name or time in the header, so
# that the same text makes the same bytes. Sets OUT to the compressed file.
find_program(OSTRAFEL_GZIP gzip)

function(ostrafel_gzip out file)
  if(NOT OSTRAFEL_GZIP)
    message(FATAL_ERROR "gzip is needed to compress ${file}")
  endif()
  get_filename_component(name "${file}" NAME)
  add_custom_command(OUTPUT "${file}.gz"
    COMMAND "${OSTRAFEL_GZIP}" -9 -n -k -f "${file}"
    DEPENDS "${file}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${file}.gz")
  set(${out} "${file}.gz" PARENT_SCOPE)
endfunction()
