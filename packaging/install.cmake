# make install: installs the build into PREFIX, under $ENV{DESTDIR} when set,
# and writes LIST: every file it copied, then every folder it had to create
# (deepest first, each with a trailing "/"), so that make uninstall removes
# exactly those; an install over an earlier one adds to what that listed.
# Usage: cmake -DBUILD_DIR=build -DPREFIX=/usr/local -DLIST=FILE -P packaging/install.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT IS_ABSOLUTE "${PREFIX}")
  message(FATAL_ERROR "install: PREFIX must be an absolute folder, not '${PREFIX}'")
endif()
set(destdir "$ENV{DESTDIR}")
if(destdir AND NOT IS_ABSOLUTE "${destdir}")
  get_filename_component(destdir "${destdir}" ABSOLUTE)
endif()
set(manifest "${BUILD_DIR}/install_manifest.txt")

# Where the files go, from an install into a scratch folder first.
string(RANDOM LENGTH 12 tag)
set(ENV{DESTDIR} "${BUILD_DIR}/install-scratch-${tag}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE failed)
file(REMOVE_RECURSE "$ENV{DESTDIR}")
if(failed)
  message(FATAL_ERROR "install: cmake --install ${BUILD_DIR} failed (is it built? make build)")
endif()
file(STRINGS "${manifest}" files)
set(created)
foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  while(NOT EXISTS "${destdir}${dir}" AND NOT dir IN_LIST created)
    list(APPEND created "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()

# The list first, so that even an install that fails halfway can be undone.
# An install over an earlier one keeps what that listed, so that uninstall
# still removes the folders the first install made, and both places' files.
set(listed_files)
set(listed_dirs)
foreach(file IN LISTS files)
  list(APPEND listed_files "${destdir}${file}")
endforeach()
foreach(dir IN LISTS created)
  string(REGEX REPLACE "/$" "" dir "${destdir}${dir}")
  list(APPEND listed_dirs "${dir}/")
endforeach()
if(EXISTS "${LIST}")
  file(STRINGS "${LIST}" before)
  foreach(entry IN LISTS before)
    if(entry MATCHES "/$")
      list(APPEND listed_dirs "${entry}")
    else()
      list(APPEND listed_files "${entry}")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES listed_files)
list(REMOVE_DUPLICATES listed_dirs)
# Deepest first: a folder sorts after the folders it holds once reversed.
list(SORT listed_dirs)
list(REVERSE listed_dirs)
list(JOIN listed_files "\n" text)
foreach(dir IN LISTS listed_dirs)
  string(APPEND text "\n${dir}")
endforeach()
file(WRITE "${LIST}" "${text}\n")

set(ENV{DESTDIR} "${destdir}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --strip
  RESULT_VARIABLE failed)
file(REMOVE "${manifest}")
if(failed)
  message(FATAL_ERROR "install: copying into ${destdir}${PREFIX} failed (as root: sudo make install; "
                      "make uninstall removes what was copied)")
endif()
