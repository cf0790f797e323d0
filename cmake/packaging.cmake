# What `cmake --install` puts where; the Debian package (debian/) is built
# from these same rules.
#   PREFIX/bin/parvolin, parvoset
#   PREFIX/share/parvo/driver_disk/, examples/, machine.schema.json
#   PREFIX/share/doc/parvo/README.md and the docs, copyright
#   PREFIX/share/man/man1/parvolin.1.gz, parvoset.1.gz
#   PREFIX/LIBDIR/wireshark/plugins/parvo_on_network.lua, the dissector of
#     the test's frames, where Wireshark reads Lua plugins: its global folder
#     for the package under /usr, the user's own for the prefix ~/.local
# The programs find share/parvo from their own folder (host/install_layout),
# so the tree works under any prefix. The lab runner (scripts/lab) stays in
# the source tree, and so do its descriptions (examples/lab-*.json) and
# their schema (docs/lab.schema.json): without the runner they are of no use.

install(TARGETS parvolin parvoset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/driver_disk/ DESTINATION ${PARVO_INSTALL_DATADIR}/driver_disk)
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/examples)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${PARVO_INSTALL_DATADIR}/examples
          PATTERN "lab-*" EXCLUDE)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/docs/machine.schema.json DESTINATION ${PARVO_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/wireshark/parvo_on_network.lua
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/wireshark/plugins)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The machine's schema is installed once, where the programs' shared files are.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        PATTERN "*.cmake" EXCLUDE PATTERN "CMakeLists.txt" EXCLUDE PATTERN "machine.schema.json" EXCLUDE
        PATTERN "lab.schema.json" EXCLUDE)

# The package's version is the project's: debian/changelog's top entry must
# name it.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog PARVO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT PARVO_CHANGELOG_TOP MATCHES "^parvo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()
