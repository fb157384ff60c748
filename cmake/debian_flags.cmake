# The flags Debian builds its own packages with, from dpkg-buildflags with
# every hardening feature on: fortified C library calls, the stack
# protector, format-string checks, read-only relocations bound at start-up,
# and position-independent executables. They come before the build type's
# own flags; the preprocessor's go with the compiler's, since CMake has no
# place of their own for them. Run in the source tree, which the build's
# file-name mapping makes relative.
find_program(KNBOX_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

function(knbox_debian_flags kind result)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KNBOX_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${result} "${flags}" PARENT_SCOPE)
endfunction()

knbox_debian_flags(CPPFLAGS knbox_cppflags)
knbox_debian_flags(CXXFLAGS knbox_cxxflags)
knbox_debian_flags(LDFLAGS knbox_ldflags)
string(PREPEND CMAKE_CXX_FLAGS "${knbox_cppflags} ${knbox_cxxflags} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${knbox_ldflags} ")
