# What `cmake --install` puts where, and the Debian package around it.
#   PREFIX/bin/parvolin, parvoset
#   PREFIX/share/parvo/driver_disk/, examples/, machine.schema.json
#   PREFIX/share/doc/parvo/README.md and the docs
#   PREFIX/share/man/man1/parvolin.1.gz, parvoset.1.gz
# The programs find share/parvo from their own folder (host/install_layout),
# so the tree works under any prefix.

install(TARGETS parvolin parvoset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/driver_disk/ DESTINATION ${PARVO_INSTALL_DATADIR}/driver_disk)
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/examples)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${PARVO_INSTALL_DATADIR}/examples)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/docs/machine.schema.json DESTINATION ${PARVO_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        PATTERN "*.cmake" EXCLUDE PATTERN "CMakeLists.txt" EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Parvo developers <parvo@localhost>")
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
# vde_switch for a wire between stations; an editor for the guides.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "vde2, nano")
set(CPACK_STRIP_FILES ON)
include(CPack)
