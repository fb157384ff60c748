# Takes away what the last installation from a build directory added: the
# files in CMake's install manifest, then the directories that installation
# created, deepest first and each only once it is empty, so that a file
# someone else put there keeps its directory. DESTDIR must be what it was
# for the installation.
#   DESTDIR=... cmake -DKNBOX_BUILD_DIR=<build dir> [-DKNBOX_COMPONENT=<name>] -P uninstall.cmake
if(NOT KNBOX_BUILD_DIR)
  message(FATAL_ERROR "KNBOX_BUILD_DIR is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/install_record.cmake")
knbox_install_record("${KNBOX_BUILD_DIR}" "${KNBOX_COMPONENT}" manifest record)
set(root "$ENV{DESTDIR}")

if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} does not exist")
endif()
file(STRINGS "${manifest}" files)

set(present)
foreach(file IN LISTS files)
  if(EXISTS "${root}${file}" OR IS_SYMLINK "${root}${file}")
    list(APPEND present "${root}${file}")
  endif()
endforeach()
# None there at all: most likely another DESTDIR. Keep the manifest for the right one.
if(files AND NOT present)
  message(FATAL_ERROR "None of the installed files is under DESTDIR='${root}'; "
                      "give the DESTDIR the installation used")
endif()

set(left)
foreach(file IN LISTS present)
  message(STATUS "Removing ${file}")
  file(REMOVE "${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    list(APPEND left "${file}")
  endif()
endforeach()
if(left)
  list(JOIN left "\n  " text)
  message(FATAL_ERROR "Could not remove:\n  ${text}")
endif()

set(dirs)
if(EXISTS "${record}")
  file(STRINGS "${record}" dirs)
endif()
# Sorted backwards a directory comes before its parent.
list(SORT dirs)
list(REVERSE dirs)
foreach(dir IN LISTS dirs)
  if(IS_DIRECTORY "${root}${dir}")
    # rmdir refuses a directory that is not empty, which is what we want.
    execute_process(COMMAND rmdir "${root}${dir}" RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
      message(STATUS "Removing directory ${root}${dir}")
    endif()
  endif()
endforeach()

file(REMOVE "${manifest}" "${record}")
