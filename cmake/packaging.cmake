# What `make install` and `make deb` put on a system: the two programs, their
# manual pages (the demo's path as installed, gzip -9n), bash completion, a
# user's README, the licence as a Debian copyright file, a changelog and the
# demo; and the CPack settings of the Debian package.

# Who maintains the package: the packager (-DTARNSET_MAINTAINER, Debian's
# DEBFULLNAME and DEBEMAIL, or git's user.name and user.email of this
# checkout). The project has no address of its own, so without one the
# default names nobody's and cpack refuses to make the package.
set(maintainer "TARNSET developers")
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(name AND email)
      set(maintainer "${name} <${email}>")
    endif()
  endif()
endif()
set(TARNSET_MAINTAINER "${maintainer}" CACHE STRING
    "Maintainer field of the package, \"Name <address>\" (default: DEBFULLNAME <DEBEMAIL>)")
set(TARNSET_HOMEPAGE "" CACHE STRING "Homepage field of the package (left out when empty)")

set(TARNSET_DEMO_DIR ${CMAKE_INSTALL_FULL_DATADIR}/tarnset/demo)
set(TARNSET_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
set(docs ${CMAKE_BINARY_DIR}/docs)
find_program(GZIP gzip REQUIRED)

# Manual pages, configured and compressed as Debian policy asks (-n: no
# name or time stamp, so the same page gives the same bytes).
set(manpages "")
foreach(page tarnset TVKLIST)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${docs}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${docs}/${page}.1.gz
    COMMAND ${GZIP} -9n -c ${docs}/${page}.1 > ${docs}/${page}.1.gz
    DEPENDS ${docs}/${page}.1 ${PROJECT_SOURCE_DIR}/man/${page}.1.in
    VERBATIM)
  list(APPEND manpages ${docs}/${page}.1.gz)
endforeach()

# The copyright file in Debian's machine-readable format, the licence text
# taken from LICENSE (its blank lines become " ." as the format asks).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" terms "${licence}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${docs}/copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tarnset

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")

# The user's README (not the developers' one): the demo where it is installed.
configure_file(${PROJECT_SOURCE_DIR}/doc/README.user.md ${docs}/README.md @ONLY)

# The changelog names the package's maintainer in its trailer, so it is
# written when the package is made: by the install step, for the maintainer
# cpack was given (packaging/cpack_project.cmake.in) or the configured one.
configure_file(${PROJECT_SOURCE_DIR}/packaging/install_changelog.cmake.in ${docs}/install_changelog.cmake @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog.in)

add_custom_target(docs ALL DEPENDS ${manpages})

install(TARGETS tarnset tvklist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${docs}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(SCRIPT ${docs}/install_changelog.cmake)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnset/demo)
install(FILES ${PROJECT_SOURCE_DIR}/completion/tarnset DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# make deb: a Debian package whose dependencies dpkg-shlibdeps computes; SDL
# is loaded at run time, so it is only recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnset)
set(CPACK_PACKAGE_VENDOR "TARNSET developers")
set(CPACK_PACKAGE_CONTACT "${TARNSET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNSET_MAINTAINER}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake.in ${CMAKE_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up program for the Tarnvik BBS door family")
set(CPACK_PACKAGE_DESCRIPTION "Full-screen editor of TARNVIK.INI, the configuration every Tarnvik door reads,
with --check, --export and --import for scripts, and the TVKLIST text viewer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
if(TARNSET_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TARNSET_HOMEPAGE}")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
