# A Debian package of the installed layout under /usr:
#   cpack -G DEB --config build/CPackConfig.cmake
set(CPACK_PACKAGE_NAME velmarch)
set(CPACK_PACKAGE_VENDOR Velmarch)
set(CPACK_PACKAGE_CONTACT "Velmarch maintainers <maintainers@velmarch.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desk display for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "A calm full-screen display of clocks, calendar, weather, music and running jobs while you are away.")
# Installed through DESTDIR with the prefix /usr, so the desktop entry names
# /usr/bin/velmarch-app rather than CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries it links come from dpkg-shlibdeps; what it loads at run time
# (Qt's plug-ins, the media back ends, the face model) is named here, as ./setup
# installs it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, dbus, libdlib-data")
# The city search opens libgweather when it is there and falls back without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6positioning6-plugins, libgweather-4-0")
include(CPack)
