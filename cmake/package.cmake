# The Debian package: `cpack -G DEB` in a build tree (scripts/package does it
# from a clean Release build) gives orrinwick_<version>_<arch>.deb with what
# cmake --install puts under /usr. Depends come from dpkg-shlibdeps over the
# installed programs, plus the font the window asks for by name.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orrinwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT
    "Orrinwick maintainers <maintainers@users.noreply.c-seed-8072c51d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character planner for an action role-playing game")
# Lines of at most 80 columns; an empty line is a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orrinwick is a desktop calculator for planning a character of an action
role-playing game. Pick a class and a level, spend the attribute points on
STR, DEX, VIT and ENE, mark the event rewards taken on each difficulty and
enter equipment bonuses: the window shows at once the attribute totals,
stamina, life and mana, and the mana regained per second.

The class table comes from a settings file beside the programs. Builds are
saved to and loaded from character files, and the companion command
orrinwick-sheet prints the figures of saved builds as a table or as JSON.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET orrinwick)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
  # Qt's own catalogs, for the file dialogs and message boxes in the user's
  # language; without them those stay in Qt's English.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every folder 0755 whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package holding every component.
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

include(CPack)
