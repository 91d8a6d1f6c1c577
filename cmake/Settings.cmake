# Checks for the build settings, and the one way their text reaches C++ source.

# Stops the configure unless the variable NAME holds a whole number from MIN to MAX,
# written plainly (no sign, no leading zero), so that it means the same in C++.
function(ostrafel_require_whole_number name min max)
  set(value "${${name}}")
  if(NOT value MATCHES "^(0|[1-9][0-9]?[0-9]?[0-9]?[0-9]?[0-9]?)$"
     OR value LESS min OR value GREATER max)
    message(FATAL_ERROR
      "${name} is '${value}': it must be a whole number from ${min} to ${max}.")
  endif()
endfunction()

# Stops the configure unless the variable NAME holds text for one line of the
# report: not empty, and no line break or other control character.
function(ostrafel_require_one_line_text name)
  set(value "${${name}}")
  if(value STREQUAL "")
    message(FATAL_ERROR "${name} is empty: it must be a host name such as ostrafel.example.org.")
  endif()
  string(HEX "${value}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  foreach(byte IN LISTS bytes)
    if(byte MATCHES "^[01][0-9a-f]$" OR byte STREQUAL "7f")
      message(FATAL_ERROR
        "${name} is '${value}': it must be one line of printable text, "
        "without a line break or other control character (byte 0x${byte}).")
    endif()
  endforeach()
endfunction()

# Sets OUT to a C++ string literal that holds TEXT byte for byte. Every byte
# is escaped, so quotes, backslashes and format directives stay plain data.
function(ostrafel_string_literal out text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()
