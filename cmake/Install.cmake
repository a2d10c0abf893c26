# The installed layout, mirrored under build/stage/: bin/velmarch-app,
# libexec/velmarch/velmarch (the application finds the tool beside itself),
# libexec/velmarch/velmarch-cities (reads the desktop's city database),
# lib/velmarch/face-detector.so (loaded when the posture watch first runs),
# media.so (sound output, the camera and the sound server, on first use),
# positioning.so (the weather place's own location) and backdrop-video.so
# (the first video backdrop),
# a desktop entry, an icon and the file type of theme packs, whose files the
# entry opens.
set(VELMARCH_APP_ID com.velmarch.Velmarch)
set(VELMARCH_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
set(VELMARCH_ICON_PATH share/icons/hicolor/scalable/apps/${VELMARCH_APP_ID}.svg)
set(VELMARCH_ENTRY_PATH share/applications/${VELMARCH_APP_ID}.desktop)
set(VELMARCH_MIME_DIR share/mime/packages)

include(${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake)

velmarch_write_desktop_entry(${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.desktop.in
    ${VELMARCH_STAGE_DIR}/${VELMARCH_ENTRY_PATH}
    ${VELMARCH_STAGE_DIR}/bin/velmarch-app)
configure_file(${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.svg
    ${VELMARCH_STAGE_DIR}/${VELMARCH_ICON_PATH} COPYONLY)
configure_file(${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.xml
    ${VELMARCH_STAGE_DIR}/${VELMARCH_MIME_DIR}/${VELMARCH_APP_ID}.xml COPYONLY)
# The about section links to the README where it is installed.
configure_file(${PROJECT_SOURCE_DIR}/README.md
    ${VELMARCH_STAGE_DIR}/share/doc/velmarch/README.md COPYONLY)

install(TARGETS velmarch-app RUNTIME DESTINATION bin)
install(TARGETS velmarch velmarch-cities RUNTIME DESTINATION libexec/velmarch)
install(TARGETS velmarch_face_detector velmarch_media velmarch_positioning velmarch_backdrop_video
    LIBRARY DESTINATION lib/velmarch)
install(FILES ${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.svg
    DESTINATION share/icons/hicolor/scalable/apps)
# Packaging runs update-mime-database and update-desktop-database on the
# installed tree, as it does for every application's file types.
install(FILES ${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.xml DESTINATION ${VELMARCH_MIME_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/velmarch)
# The entry names the installed application by its full path, so it starts
# from a prefix that is not on PATH; the prefix is known only at install time.
install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake\")
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELMARCH_ENTRY_PATH}\")
    message(STATUS \"Installing: \${entry}\")
    velmarch_write_desktop_entry(\"${VELMARCH_DESKTOP_DIR}/${VELMARCH_APP_ID}.desktop.in\"
        \"\${entry}\" \"\${CMAKE_INSTALL_PREFIX}/bin/velmarch-app\")
")
