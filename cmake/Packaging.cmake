# The Debian package: `cmake --build --preset package --target package` makes vantrel_<version>_amd64.deb
# with the programs in /usr/bin, the desktop entry, the AppStream description, the icons, the manual
# pages, and the documents Debian asks for.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vantrel)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc_dir})

# Debian wants the changelog compressed, reproducibly (no name or time stamp in the gzip header).
find_program(GZIP gzip REQUIRED)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(vantrel_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantrel developers <developers@vantrel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "notebook for account credentials")
# The summary is the package's synopsis; this text, its lines indented by CPack, the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantrel keeps the logins of servers, web sites, bank cards and
shopping sites in named groups, with a memo for each, encrypted with a
key of the user's own. It has a Chinese interface, lives in the tray,
imports and exports account lists, and comes with vantrel-cli to read,
change and check the data from a terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every picture is an SVG that Qt draws through the plugins of libqt6svg6, which it loads at run time:
# no program links the library, so dpkg-shlibdeps cannot find it, and without it every icon is blank.
# libsecret is loaded when the keyring is first asked for, so no program links it either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4), libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
