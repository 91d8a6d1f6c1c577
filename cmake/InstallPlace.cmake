# For the install's own code: sets OUT to the path that the install places
# PATH at, a folder under its prefix or an absolute one, as file(INSTALL)
# places it, with the prefix given when installing (cmake --install
# --prefix) or else when configuring. A relative prefix is taken from the
# folder that the install runs in; DESTDIR, which then goes before the
# whole, is left out.
function(ostrafel_install_place out path)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_CURRENT_BINARY_DIR}/${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
