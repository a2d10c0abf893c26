# The installed layout, mirrored under build/stage/: bin/velmarch-app,
# libexec/velmarch/velmarch (the application finds the tool beside itself),
# libexec/velmarch/velmarch-cities (reads the desktop's city database),
# lib/velmarch/modules/face-detector.so (loaded when the posture watch first runs),
# media.so (sound output, the camera and the sound server, on first use),
# positioning.so (the weather place's own location) and backdrop-video.so
# (the first video backdrop), calendars.so (the desktop's calendars, on the
# calendar's first use),
# a desktop entry, an icon and the file type of theme packs, whose files the
# entry opens, the software-centre listing, manual pages, and the copyright
# and change log a Debian package carries.
set(VELMARCH_APP_ID com.velmarch.Velmarch)
set(VELMARCH_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
set(VELMARCH_ICON_PATH share/icons/hicolor/scalable/apps/${VELMARCH_APP_ID}.svg)
set(VELMARCH_ENTRY_PATH share/applications/${VELMARCH_APP_ID}.desktop)
set(VELMARCH_MIME_DIR share/mime/packages)
set(VELMARCH_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/resources/package)
set(VELMARCH_DOC_DIR share/doc/velmarch)

include(${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake)

velmarch_write_desktop_entry(${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.desktop.in
    ${VELMARCH_STAGE_DIR}/${VELMARCH_ENTRY_PATH}
    ${VELMARCH_STAGE_DIR}/bin/velmarch-app)
configure_file(${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.svg
    ${VELMARCH_STAGE_DIR}/${VELMARCH_ICON_PATH} COPYONLY)
configure_file(${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.xml
    ${VELMARCH_STAGE_DIR}/${VELMARCH_MIME_DIR}/${VELMARCH_APP_ID}.xml COPYONLY)
configure_file(${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.metainfo.xml
    ${VELMARCH_STAGE_DIR}/share/metainfo/${VELMARCH_APP_ID}.metainfo.xml COPYONLY)
# The about section links to the README where it is installed.
configure_file(${PROJECT_SOURCE_DIR}/README.md
    ${VELMARCH_STAGE_DIR}/${VELMARCH_DOC_DIR}/README.md COPYONLY)
configure_file(${VELMARCH_PACKAGE_DIR}/copyright
    ${VELMARCH_STAGE_DIR}/${VELMARCH_DOC_DIR}/copyright COPYONLY)

# Manual pages and the change log are installed compressed, as Debian keeps
# them; -n leaves the time out, so the same source gives the same bytes.
find_program(VELMARCH_GZIP gzip REQUIRED)
set(VELMARCH_COMPRESSED)
function(velmarch_compress source destination)
    add_custom_command(OUTPUT ${destination}
        COMMAND ${VELMARCH_GZIP} -9nc ${source} > ${destination}
        DEPENDS ${source}
        VERBATIM)
    set(VELMARCH_COMPRESSED ${VELMARCH_COMPRESSED} ${destination} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${VELMARCH_STAGE_DIR}/share/man/man1)
foreach(page velmarch-app velmarch)
    velmarch_compress(${VELMARCH_PACKAGE_DIR}/${page}.1
        ${VELMARCH_STAGE_DIR}/share/man/man1/${page}.1.gz)
endforeach()
velmarch_compress(${VELMARCH_PACKAGE_DIR}/changelog
    ${VELMARCH_STAGE_DIR}/${VELMARCH_DOC_DIR}/changelog.Debian.gz)
add_custom_target(velmarch_compressed_docs ALL DEPENDS ${VELMARCH_COMPRESSED})

install(TARGETS velmarch-app RUNTIME DESTINATION bin)
install(TARGETS velmarch velmarch-cities RUNTIME DESTINATION libexec/velmarch)
# Two levels below lib/: CPack's Debian package calls ldconfig for shared
# objects one level below, which these private modules do not need.
install(TARGETS velmarch_face_detector velmarch_media velmarch_positioning velmarch_backdrop_video
    velmarch_calendars
    LIBRARY DESTINATION lib/velmarch/modules)
install(FILES ${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.svg
    DESTINATION share/icons/hicolor/scalable/apps)
# Packaging runs update-mime-database and update-desktop-database on the
# installed tree, as it does for every application's file types.
install(FILES ${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.xml DESTINATION ${VELMARCH_MIME_DIR})
install(FILES ${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${VELMARCH_PACKAGE_DIR}/copyright
    ${VELMARCH_STAGE_DIR}/${VELMARCH_DOC_DIR}/changelog.Debian.gz
    DESTINATION ${VELMARCH_DOC_DIR})
install(FILES ${VELMARCH_PACKAGE_DIR}/lintian-overrides
    DESTINATION share/lintian/overrides RENAME velmarch)
install(FILES ${VELMARCH_STAGE_DIR}/share/man/man1/velmarch-app.1.gz
    ${VELMARCH_STAGE_DIR}/share/man/man1/velmarch.1.gz
    DESTINATION share/man/man1)
# The entry names the installed application by its full path, so it starts
# from a prefix that is not on PATH; the prefix is known only at install time.
install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake\")
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELMARCH_ENTRY_PATH}\")
    message(STATUS \"Installing: \${entry}\")
    velmarch_write_desktop_entry(\"${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.desktop.in\"
        \"\${entry}\" \"\${CMAKE_INSTALL_PREFIX}/bin/velmarch-app\")
")
