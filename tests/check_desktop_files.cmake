# Checks that the desktop entry and the AppStream file agree with the build: both carry the
# application ID in their names, the AppStream file names that ID and launches that desktop
# entry, and it has a release entry for the version being built.
#   cmake -DAPP_ID=... -DVERSION=... -DRESOURCES=<dir> -P check_desktop_files.cmake
if(NOT EXISTS "${RESOURCES}/${APP_ID}.desktop")
    message(SEND_ERROR "no desktop entry ${APP_ID}.desktop in ${RESOURCES}")
endif()
file(READ "${RESOURCES}/${APP_ID}.metainfo.xml" metainfo)
foreach(expected
        "<id>${APP_ID}</id>"
        "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
        "<release version=\"${VERSION}\"")
    string(FIND "${metainfo}" "${expected}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "${APP_ID}.metainfo.xml lacks ${expected}")
    endif()
endforeach()
