# Dates the manual page by SOURCE_DATE_EPOCH where the builder sets it, as
# Debian's tools do (cmake/ManPage.cmake dates it otherwise). It runs before
# project(), so that a bad value is refused here, and not by the compiler
# checks first (clang 19 and later refuse one with a message of their own).
# The date is counted in math(EXPR)'s 64-bit integers, as string(TIMESTAMP)
# stops at 2038 where CMake's time_t is 32-bit (Debian's i386).
function(ostrafel_date_by_source_date_epoch)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(epoch STREQUAL "")
    # An empty one is as good as none, for the compiler checks too.
    unset(ENV{SOURCE_DATE_EPOCH})
    return()
  endif()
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
      "since 1970-01-01 00:00 UTC, before the year 10000; or empty, to date the manual page by the latest entry of debian/changelog.")
  endif()
  foreach(part month day_of_month)
    if(${part} LESS 10)
      set(${part} "0${${part}}")
    endif()
  endforeach()
  set(OSTRAFEL_SOURCE_DATE "${year}-${month}-${day_of_month}" PARENT_SCOPE)
endfunction()
ostrafel_date_by_source_date_epoch()
