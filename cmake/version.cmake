# The version is the latest entry's in CHANGELOG (Debian's changelog format,
# shipped in the package as its changelog): KNBOX_VERSION as written there,
# for example 2.2b, which the program shows after its title, the manual's
# header names and the package carries; KNBOX_NUMERIC_VERSION its leading
# numbers, for project(). Read before project(), so nothing else says it.
set(KNBOX_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG)
cmake_path(NORMAL_PATH KNBOX_CHANGELOG)
file(STRINGS ${KNBOX_CHANGELOG} knbox_changelog_top LIMIT_COUNT 1)
if(NOT knbox_changelog_top MATCHES "^knbox \\(([0-9][0-9A-Za-z.+~]*)\\) ")
  message(FATAL_ERROR "${KNBOX_CHANGELOG}: the first line is not 'knbox (VERSION) ...'")
endif()
set(KNBOX_VERSION ${CMAKE_MATCH_1})
string(REGEX MATCH "^[0-9]+(\\.[0-9]+)*" KNBOX_NUMERIC_VERSION ${KNBOX_VERSION})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KNBOX_CHANGELOG})
