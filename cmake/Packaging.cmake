# `make package`: a Debian package of the installed tree, for Debian 12.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ridgel)
set(CPACK_PACKAGE_VENDOR "the Ridgel developers")
set(CPACK_PACKAGE_CONTACT "the Ridgel developers <ridgel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "altitude profile of a GPS track log")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Ridgel turns a GPS track log (.trl) into an altitude profile picture, in a
 Japanese window (ridgel) or without one (ridgel-cli), and saves it as PNG or text.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link (Qt 6, zlib, the C++ runtime) come from dpkg-shlibdeps with
# the versions Debian 12 carries; what they load or read at run time is listed by hand: the
# window's platform plugins, its Japanese font and Qt's Japanese dialog texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
