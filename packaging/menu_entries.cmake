# Installs the menu entries (run by cmake --install): each entry runs pc89
# by its name when the prefix's bin is on every PATH (/usr/bin,
# /usr/local/bin), else by its installed path, so that a tree installed
# anywhere (make install PREFIX=/opt/pc89) still shows and runs in the menu.
# Set by packaging/CMakeLists.txt: ENTRIES (the .desktop.in files), BINDIR,
# DATADIR, WORK (a folder of the build for the entries as written).
cmake_path(SET pc89 NORMALIZE "${CMAKE_INSTALL_PREFIX}/${BINDIR}/pc89")
if(pc89 MATCHES "^/usr(/local)?/bin/pc89$")
  set(exec pc89)
  set(try_exec pc89)
else()
  # A desktop entry's strings escape '\'; Exec's arguments also quote any
  # reserved character and escape '"', '`', '$' and '\' inside the quotes,
  # and double '%'.
  string(REPLACE "\\" "\\\\" try_exec "${pc89}")
  set(exec "${pc89}")
  if(exec MATCHES "[^-A-Za-z0-9/._+,:@=]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
endif()
set(written)
foreach(entry IN LISTS ENTRIES)
  get_filename_component(name "${entry}" NAME_WLE)
  configure_file("${entry}" "${WORK}/${name}" @ONLY)
  list(APPEND written "${WORK}/${name}")
endforeach()
file(INSTALL ${written} DESTINATION "${CMAKE_INSTALL_PREFIX}/${DATADIR}/applications")
