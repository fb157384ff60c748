# The Debian package that `make deb` builds with CPack: the same files the
# installation puts under a prefix, under /usr, with the programs stripped,
# and the packages they need found by dpkg-shlibdeps from the libraries
# they are linked against (knbox needs only the C library; knboxrt the
# shared C++ run-time, ncursesw, tinfo and libtelnet).
set(KNBOX_PACKAGE_MAINTAINER "KNBOX maintainers <knbox@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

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
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${KNBOX_COMPONENT};/")
include(CPack)
