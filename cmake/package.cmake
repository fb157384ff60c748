# The Debian package that `make deb` builds with CPack, from a build
# configured with KNBOX_DEBIAN_PACKAGE: the installation in Debian's layout
# (cmake/install.cmake) under /usr, the program stripped, and the packages it
# needs found by dpkg-shlibdeps from the libraries it is linked against (the
# C and C++ run-times, ncursesw, tinfo and libtelnet). Debian's policy asks
# for the rest: the manual and the changelog compressed with gzip -9n, and
# /usr/share/doc/knbox with the changelog, the licence as a machine-readable
# copyright file, the README and the BBS set-up notes.
set(KNBOX_PACKAGE_MAINTAINER "KNBOX maintainers <maintainers@users.noreply.c-seed-39115ef4.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(knbox_package_dir ${PROJECT_BINARY_DIR}/package)

# gzip -9n: the best compression, without the name and time of the input.
function(knbox_gzip input output)
  add_custom_command(OUTPUT ${output}
                     COMMAND gzip -9n -c ${input} > ${output}
                     DEPENDS ${input}
                     COMMENT "Compressing ${output}")
endfunction()

knbox_gzip(${PROJECT_BINARY_DIR}/man/knbox.6 ${KNBOX_MAN_PAGE})
# A native package's Debian changelog is changelog.gz.
knbox_gzip(${KNBOX_CHANGELOG} ${knbox_package_dir}/changelog.gz)
knbox_gzip(${PROJECT_SOURCE_DIR}/README.md ${knbox_package_dir}/README.md.gz)
knbox_gzip(${PROJECT_SOURCE_DIR}/docs/BBS-SETUP.md ${knbox_package_dir}/BBS-SETUP.md.gz)
knbox_gzip(${PROJECT_SOURCE_DIR}/docs/DOOR-SERVER.md ${knbox_package_dir}/DOOR-SERVER.md.gz)
add_custom_target(debian_files ALL
  DEPENDS ${KNBOX_MAN_PAGE} ${knbox_package_dir}/changelog.gz
          ${knbox_package_dir}/README.md.gz ${knbox_package_dir}/BBS-SETUP.md.gz
          ${knbox_package_dir}/DOOR-SERVER.md.gz)

# The copyright file in Debian's machine-readable format, from LICENSE: its
# copyright line, and its permission notice as the Expat licence's text
# (each line indented by one space, an empty line as a lone dot).
set(knbox_license ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${knbox_license})
file(READ ${knbox_license} knbox_license_text)
if(NOT knbox_license_text MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "${knbox_license} has no 'Copyright (c) ...' line")
endif()
set(KNBOX_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${knbox_license_text}" "Permission is hereby granted" knbox_notice_start)
string(SUBSTRING "${knbox_license_text}" ${knbox_notice_start} -1 KNBOX_LICENSE_NOTICE)
string(STRIP "${KNBOX_LICENSE_NOTICE}" KNBOX_LICENSE_NOTICE)
string(REPLACE "\n\n" "\n.\n" KNBOX_LICENSE_NOTICE "${KNBOX_LICENSE_NOTICE}")
string(REPLACE "\n" "\n " KNBOX_LICENSE_NOTICE " ${KNBOX_LICENSE_NOTICE}")
file(CONFIGURE OUTPUT ${knbox_package_dir}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: knbox
Upstream-Contact: @KNBOX_PACKAGE_MAINTAINER@

Files: *
Copyright: @KNBOX_COPYRIGHT@
License: Expat
@KNBOX_LICENSE_NOTICE@
")

# Stripped as Debian strips its programs: without the compilers' notes either.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KNBOX_PROGRAM_DIR}/knbox\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
" COMPONENT ${KNBOX_COMPONENT})

install(FILES
          ${knbox_package_dir}/copyright
          ${knbox_package_dir}/changelog.gz
          ${knbox_package_dir}/README.md.gz
          ${knbox_package_dir}/BBS-SETUP.md.gz
          ${knbox_package_dir}/DOOR-SERVER.md.gz
          ${PROJECT_SOURCE_DIR}/docs/knbox-scores.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT ${KNBOX_COMPONENT})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME knbox)
set(CPACK_PACKAGE_VERSION ${KNBOX_VERSION})
set(CPACK_PACKAGE_CONTACT "${KNBOX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KNUCKLEBOX, a dice game door for BBSes")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A BBS door: the dice game KNUCKLEBOX, played for play money, and the door\n\
framework under it. A BBS starts it for one caller with a drop file\n\
(DOOR.SYS, DOOR32.SYS, DORINFOx.DEF, PCBOARD.SYS and others), over a serial\n\
line, an inherited telnet socket or standard input and output.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories as Debian's own packages have them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${KNBOX_COMPONENT};/")
include(CPack)
