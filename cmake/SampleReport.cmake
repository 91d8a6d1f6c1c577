# The sample report that the manual page and the READMEs show: a real run's
# rolls, as many as COUNT, each with the verdict that RATE gives it, under
# the banner and the rate line; "..." stands for rolls past those recorded.
# Sets OUT to its lines, each ended by a line feed but the last, with HOST
# and VERSION as given and the verdicts' dash and the dots as DASH and DOTS
# write them (roff needs escapes for both).
function(ostrafel_sample_report out version host rate count dash dots)
  set(rolls 66 65 66 35 97 69 23 2 64 10 64 17 16 61 66 82 48 77 0 8)
  list(LENGTH rolls recorded)
  set(shown ${count})
  if(shown GREATER recorded)
    set(shown ${recorded})
  endif()
  list(SUBLIST rolls 0 ${shown} rolls)
  set(text "Ostrafel ${version} (${host})\nChaosSuccessRate = ${rate}")
  foreach(roll IN LISTS rolls)
    if(roll LESS rate)
      string(APPEND text "\nRandom = ${roll}  ${dash} Mix Success!!!")
    else()
      string(APPEND text "\nRandom = ${roll}  ${dash} Mix Fail")
    endif()
  endforeach()
  if(count GREATER recorded)
    string(APPEND text "\n${dots}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
