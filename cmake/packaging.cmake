# What `cmake --install` puts where, and the Debian package around it.
#   PREFIX/bin/parvolin, parvoset
#   PREFIX/share/parvo/driver_disk/, examples/, machine.schema.json
#   PREFIX/share/doc/parvo/README.md and the docs, copyright (and, when a
#     maintainer is given, the Debian changelog.gz)
#   PREFIX/share/man/man1/parvolin.1.gz, parvoset.1.gz
#   PREFIX/LIBDIR/wireshark/plugins/parvo_on_network.lua, the dissector of
#     the test's frames, where Wireshark reads Lua plugins: its global folder
#     for the package under /usr, the user's own for the prefix ~/.local
# The programs find share/parvo from their own folder (host/install_layout),
# so the tree works under any prefix.

install(TARGETS parvolin parvoset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/driver_disk/ DESTINATION ${PARVO_INSTALL_DATADIR}/driver_disk)
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/examples)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${PARVO_INSTALL_DATADIR}/examples)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/docs/machine.schema.json DESTINATION ${PARVO_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/wireshark/parvo_on_network.lua
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/wireshark/plugins)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The schema is installed once, where the programs' shared files are.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        PATTERN "*.cmake" EXCLUDE PATTERN "CMakeLists.txt" EXCLUDE PATTERN "machine.schema.json" EXCLUDE)

# Who builds the package signs its changelog and is its maintainer:
# "NAME <ADDRESS>", given when the package is made (scripts/package takes it
# from PARVO_MAINTAINER or DEBFULLNAME and DEBEMAIL).
set(PARVO_MAINTAINER "" CACHE STRING "The Debian package's maintainer, NAME <ADDRESS>")
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in PARVO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT PARVO_CHANGELOG_TOP MATCHES "^parvo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog.in has no entry for version ${PROJECT_VERSION} at its top")
endif()
if(PARVO_MAINTAINER)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND ${GZIP} -9nf -k ${CMAKE_BINARY_DIR}/debian/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
    COMMENT "The Debian changelog")
  add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # What lintian would name but the package must keep, each with its reason.
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME parvo)
  set(CPACK_PACKAGE_CONTACT "${PARVO_MAINTAINER}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DOS set-up and diagnostics kit for a PCI LAN board, on a virtual PC")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Parvolin sets up and tests the PCI Ethernet LAN boards of a PC (EEPROM
configuration, on-board and on-network diagnostics, test log) and Parvoset
installs the board's drivers from its driver disk. Both are DOS programs;
here they run on a virtual PC with a faithful model of the board, shown in
the terminal or driven headless by a key script.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the programs load, as Debian names them, from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# vde_switch for a wire between stations; an editor for the guides;
# Wireshark or tshark to read a capture with the dissector.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "vde2, nano, tshark | wireshark")
set(CPACK_STRIP_FILES ON)
include(CPack)
