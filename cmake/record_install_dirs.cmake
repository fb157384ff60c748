# Run by the installation before it copies anything. Adds to the list of
# created directories every directory on the way to each destination that
# does not exist yet, so that uninstalling removes those and only those.
# Like CMake's manifest, the list holds the paths without DESTDIR.
include("${CMAKE_CURRENT_LIST_DIR}/install_record.cmake")
knbox_install_record("${KNBOX_BUILD_DIR}" "${CMAKE_INSTALL_COMPONENT}" manifest record)

set(created)
if(EXISTS "${record}")
  file(STRINGS "${record}" created)
endif()
foreach(dir IN LISTS KNBOX_INSTALL_DIRS)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  string(REGEX REPLACE "/+" "/" path "/${dir}")
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  while(NOT path STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${path}")
    list(APPEND created "${path}")
    cmake_path(GET path PARENT_PATH path)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
set(text "")
foreach(dir IN LISTS created)
  string(APPEND text "${dir}\n")
endforeach()
file(WRITE "${record}" "${text}")
