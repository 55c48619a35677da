# The Debian package: `cpack -G DEB` in a build folder, after building.
# Its dependencies are read from the libraries the executables link
# (dpkg-shlibdeps), plus what Qt loads at run time.
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "The Quorvane developers <packages@quorvane.dev>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the sprite libraries of a 2D game client")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvane opens the sprite libraries of a 2D online game client (Wil, Wzl,\n"
  "Wis and Pak), shows every sprite as a thumbnail, and imports, exports,\n"
  "deletes, crops, creates and converts them. Its windows are in Chinese.\n"
  "The command-line tool quorvane-cli runs every operation from scripts,\n"
  "without a display.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorvane.dev/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Chinese texts need a CJK font and Qt's Chinese button texts; the
# editor starts without them, so they are recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
