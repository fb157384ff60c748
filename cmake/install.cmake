# Installation: the programs, the bundled screens and the sample
# configuration that a sysop copies into each node's play directory into
# share/knbox, and the man page knbox(6). Every directory an installation has
# to create is recorded beside CMake's install manifest, so that uninstalling
# takes away exactly what the installation added and nothing else.
#
# A plain installation puts both programs into bin. The Debian package's
# build (KNBOX_DEBIAN_PACKAGE) lays them out as Debian lays out a game: the
# dynamically linked program alone, named knbox, in games, and the manual
# compressed; cmake/package.cmake compresses it and adds the documentation.
include(GNUInstallDirs)

if(KNBOX_DEBIAN_PACKAGE)
  set(KNBOX_PROGRAMS knboxrt)
  set(KNBOX_PROGRAM_DIR games)
  set(KNBOX_MAN_PAGE ${PROJECT_BINARY_DIR}/package/knbox.6.gz)
else()
  set(KNBOX_PROGRAMS knbox knboxrt)
  set(KNBOX_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
  set(KNBOX_MAN_PAGE ${PROJECT_BINARY_DIR}/man/knbox.6)
endif()
set(KNBOX_DATADIR ${CMAKE_INSTALL_DATADIR}/knbox)
set(KNBOX_MAN6DIR ${CMAKE_INSTALL_MANDIR}/man6)
set(KNBOX_COMPONENT knbox)

# Runs before any file is copied, while the missing directories are still missing.
install(CODE "
  set(KNBOX_INSTALL_DIRS \"${KNBOX_PROGRAM_DIR};${KNBOX_DATADIR};${KNBOX_MAN6DIR}\")
  set(KNBOX_BUILD_DIR \"${CMAKE_BINARY_DIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/record_install_dirs.cmake\")
" COMPONENT ${KNBOX_COMPONENT})

install(TARGETS ${KNBOX_PROGRAMS}
        RUNTIME DESTINATION ${KNBOX_PROGRAM_DIR} COMPONENT ${KNBOX_COMPONENT})
install(FILES
          ${PROJECT_SOURCE_DIR}/screens/INTRO.SCR
          ${PROJECT_SOURCE_DIR}/screens/INSTRUCT.REG
          ${PROJECT_SOURCE_DIR}/screens/PAYOFF.SCR
          ${PROJECT_SOURCE_DIR}/screens/knbox.cfg
        DESTINATION ${KNBOX_DATADIR} COMPONENT ${KNBOX_COMPONENT})
install(FILES ${KNBOX_MAN_PAGE}
        DESTINATION ${KNBOX_MAN6DIR} COMPONENT ${KNBOX_COMPONENT})

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DKNBOX_BUILD_DIR=${CMAKE_BINARY_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing what the last installation from this build directory added")
