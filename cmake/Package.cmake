# A Debian package of the installed layout under /usr:
#   cpack -G DEB --config build/CPackConfig.cmake
set(CPACK_PACKAGE_NAME velmarch)
set(CPACK_PACKAGE_VENDOR Velmarch)
set(CPACK_PACKAGE_CONTACT "Velmarch maintainers <maintainers@velmarch.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desk display for the Linux desktop")
# Debian wraps the long description at 80 columns, one line per line here.
set(CPACK_PACKAGE_DESCRIPTION [[
When you step away, Velmarch turns the screen into a calm full-screen display
of clocks, calendar, weather, music with synced lyrics, photos, timers, a note
and widget boards, and of the jobs still running: coding agents, long terminal
commands, renders, downloads and charging. It also schedules eye and stretch
breaks, and lives in the system tray.]])
# Debian's own revision of the upstream version; the change log's first entry
# must name the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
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
# The city search opens libgweather when it is there and falls back without it;
# without the calendar service, only calendar files are read.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libqt6positioning6-plugins, libgweather-4-0, evolution-data-server")
# The change log's and the software-centre listing's newest entries name the
# version being packaged.
function(velmarch_expect_newest file pattern expected)
    file(READ ${PROJECT_SOURCE_DIR}/${file} content)
    string(REGEX MATCH "${pattern}" newest "${content}")
    if(NOT newest STREQUAL expected)
        message(FATAL_ERROR "${file}: the newest entry is '${newest}'; add one for '${expected}'")
    endif()
endfunction()
velmarch_expect_newest(resources/package/changelog "^velmarch \\([^)]*\\)"
    "velmarch (${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
velmarch_expect_newest(resources/desktop/com.velmarch.Velmarch.metainfo.xml
    "<release version=\"[^\"]*\"" "<release version=\"${PROJECT_VERSION}\"")
include(CPack)
