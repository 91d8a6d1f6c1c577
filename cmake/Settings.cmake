# Checks for the build settings, the code points of their text, and the one
# way that text reaches C++ source.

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
# report: not empty, UTF-8, and no line break or other control character.
function(ostrafel_require_one_line_text name)
  set(value "${${name}}")
  if(value STREQUAL "")
    message(FATAL_ERROR "${name} is empty: it must be a host name such as ostrafel.example.org.")
  endif()
  ostrafel_text_code_points(points fault "${value}")
  if(NOT fault STREQUAL "")
    message(FATAL_ERROR
      "${name} is ${fault}: it must be one line of UTF-8 text, "
      "without a line break or other control character.")
  endif()
endfunction()

# Stops the configure unless the variable NAME names a folder: an empty or
# blank one would put the program in the prefix itself.
function(ostrafel_require_folder name)
  set(value "${${name}}")
  string(STRIP "${value}" stripped)
  if(value STREQUAL "")
    set(fault "empty")
  elseif(stripped STREQUAL "")
    set(fault "blank")
  else()
    return()
  endif()
  message(FATAL_ERROR
    "${name} is ${fault}: it must name a folder, under the prefix (such as bin or games) or absolute.")
endfunction()

# Sets OUT to the code points, in decimal, of TEXT when it is UTF-8 text
# without control characters (C0, DEL or C1), and FAULT to "". Otherwise
# FAULT says where TEXT stops being such text; it quotes only the part
# before, so that a message showing it prints nothing a terminal acts on.
function(ostrafel_text_code_points out fault text)
  string(HEX "${text}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  list(LENGTH bytes length)
  set(points "")
  set(start 0) # the byte that the character being read begins at
  set(pending 0) # its continuation bytes still to come
  set(next 0)
  foreach(byte IN LISTS bytes)
    math(EXPR next "${next} + 1")
    math(EXPR value "0x${byte}")
    if(pending GREATER 0)
      if(value LESS 128 OR value GREATER 191)
        break()
      endif()
      math(EXPR point "(${point} << 6) | (${value} & 63)")
      math(EXPR pending "${pending} - 1")
      if(pending GREATER 0)
        continue()
      endif()
    elseif(value LESS 128)
      set(point ${value})
      set(least 0)
    elseif(value GREATER_EQUAL 194 AND value LESS 224)
      math(EXPR point "${value} & 31")
      set(least 128)
      set(pending 1)
      continue()
    elseif(value GREATER_EQUAL 224 AND value LESS 240)
      math(EXPR point "${value} & 15")
      set(least 2048)
      set(pending 2)
      continue()
    elseif(value GREATER_EQUAL 240 AND value LESS 245)
      math(EXPR point "${value} & 7")
      set(least 65536)
      set(pending 3)
      continue()
    else()
      break()
    endif()
    # Overlong forms, UTF-16's surrogates and numbers beyond Unicode are not UTF-8.
    if(point LESS least OR (point GREATER_EQUAL 55296 AND point LESS 57344) OR point GREATER 1114111)
      break()
    endif()
    if(point LESS 32 OR (point GREATER_EQUAL 127 AND point LESS 160))
      string(SUBSTRING "${text}" 0 ${start} before)
      ostrafel_code_point_hex(shown ${point})
      set(${fault} "'${before}' and then the control character U+${shown}" PARENT_SCOPE)
      return()
    endif()
    list(APPEND points ${point})
    set(start ${next})
  endforeach()
  if(start LESS length)
    string(SUBSTRING "${text}" 0 ${start} before)
    math(EXPR count "${next} - ${start}")
    list(SUBLIST bytes ${start} ${count} wrong)
    string(TOUPPER "${wrong}" wrong)
    list(TRANSFORM wrong PREPEND "0x")
    list(JOIN wrong " " wrong)
    if(count EQUAL 1)
      set(${fault} "'${before}' and then the byte ${wrong}, which is not UTF-8" PARENT_SCOPE)
    else()
      set(${fault} "'${before}' and then the bytes ${wrong}, which are not UTF-8" PARENT_SCOPE)
    endif()
    return()
  endif()
  set(${out} "${points}" PARENT_SCOPE)
  set(${fault} "" PARENT_SCOPE)
endfunction()

# Sets OUT to the code point POINT in hexadecimal, as Unicode writes it: in
# capitals, with at least four digits.
function(ostrafel_code_point_hex out point)
  math(EXPR hex "${point}" OUTPUT_FORMAT HEXADECIMAL)
  string(TOUPPER "${hex}" hex)
  string(REGEX REPLACE "^0X" "" hex "${hex}")
  string(LENGTH "${hex}" digits)
  while(digits LESS 4)
    string(PREPEND hex 0)
    math(EXPR digits "${digits} + 1")
  endwhile()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Sets OUT to a C++ string literal that holds TEXT byte for byte. Every byte
# is escaped, so quotes, backslashes and format directives stay plain data.
function(ostrafel_string_literal out text)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()
