# Installation and the Debian packages (cpack -G DEB in the build tree, or scripts/package):
#   kestreltv          the client, its modules and the updater in a private library folder,
#                      desktop entry, icons, AppStream metainfo, manual page
#   kestrel-devserver  the local demo network, for operators and testers
include(GNUInstallDirs)

# Relative to the program, so that the client finds its modules wherever the
# package is unpacked (moduleFolder() in src/app/ModuleLoader.cpp).
file(RELATIVE_PATH ktv_module_relative ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${KTV_MODULE_INSTALL_DIR})
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/app/ModuleLoader.cpp TARGET_DIRECTORY ktvcore APPEND PROPERTY COMPILE_DEFINITIONS
             KTV_INSTALLED_MODULE_DIR="${ktv_module_relative}")

set(ktv_app_id com.kestrelrezudaz.kestreltv)
set(ktv_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(ktv_staged ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS kestreltv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kestreltv)
install(TARGETS ktvweb ktvmedia ktvnet ktvkeyring ktvrec ktvremote ktvphone
        LIBRARY DESTINATION ${KTV_MODULE_INSTALL_DIR} COMPONENT kestreltv)
install(TARGETS updater RUNTIME DESTINATION ${KTV_MODULE_INSTALL_DIR} COMPONENT kestreltv)
install(FILES ${ktv_packaging}/${ktv_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT kestreltv)
configure_file(${ktv_packaging}/${ktv_app_id}.metainfo.xml ${ktv_staged}/${ktv_app_id}.metainfo.xml @ONLY)
install(FILES ${ktv_staged}/${ktv_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT kestreltv)

# Icons in the hicolor theme, from the program's own icon (its 256 px PNG
# layer, scaled down where the icon carries no layer of that size).
find_program(KTV_CONVERT convert)
set(ktv_icons)
foreach(size 16 32 48 64 128 256)
    set(icon ${ktv_staged}/icons/${size}/kestreltv.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ktv_staged}/icons/${size}
        COMMAND ${KTV_CONVERT} "${PROJECT_SOURCE_DIR}/src/resources/kestrelicon.ico[0]" -resize ${size}x${size}
                -strip ${icon}.tmp.png
        COMMAND ${CMAKE_COMMAND} -E rename ${icon}.tmp.png ${icon}
        DEPENDS ${PROJECT_SOURCE_DIR}/src/resources/kestrelicon.ico VERBATIM)
    list(APPEND ktv_icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT kestreltv)
endforeach()

# Manual pages and the Debian changelog, compressed as Debian wants them.
find_program(KTV_GZIP gzip)
set(ktv_compressed)
macro(ktv_gzip source target)
    add_custom_command(OUTPUT ${target}
        COMMAND ${KTV_GZIP} -9n -c ${source} > ${target}.tmp
        COMMAND ${CMAKE_COMMAND} -E rename ${target}.tmp ${target}
        DEPENDS ${source} VERBATIM)
    list(APPEND ktv_compressed ${target})
endmacro()
foreach(page kestreltv kestrel-devserver)
    configure_file(${ktv_packaging}/${page}.1 ${ktv_staged}/${page}.1 @ONLY)
    ktv_gzip(${ktv_staged}/${page}.1 ${ktv_staged}/${page}.1.gz)
endforeach()
string(TIMESTAMP ktv_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${ktv_packaging}/changelog.Debian.in ${ktv_staged}/changelog.Debian @ONLY)
ktv_gzip(${ktv_staged}/changelog.Debian ${ktv_staged}/changelog.Debian.gz)
add_custom_target(ktv_packaging_files ALL DEPENDS ${ktv_icons} ${ktv_compressed})

install(FILES ${ktv_staged}/kestreltv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kestreltv)
install(FILES ${ktv_packaging}/copyright ${ktv_staged}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestreltv COMPONENT kestreltv)

if(TARGET kestrel-devserver)
    install(TARGETS kestrel-devserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT devserver)
    install(FILES ${ktv_staged}/kestrel-devserver.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT devserver)
    install(FILES ${ktv_packaging}/copyright ${ktv_staged}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrel-devserver COMPONENT devserver)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestreltv)
set(CPACK_PACKAGE_VENDOR "Kestrel Rezudaz ltd")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrel TV packages <packages@kestreltv.example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kestreltv devserver)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kestreltv.example.com/)
set(CPACK_DEBIAN_KESTRELTV_PACKAGE_NAME kestreltv)
set(CPACK_DEBIAN_KESTRELTV_PACKAGE_SECTION video)
# A program the libraries start at run time, which no library
# dependency names: the web view's helper process.
set(CPACK_DEBIAN_KESTRELTV_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
set(CPACK_DEBIAN_KESTRELTV_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")
set(CPACK_COMPONENT_KESTRELTV_DESCRIPTION
    "client of the Kestrel TV IPTV and telephony service
Kestrel TV signs in to one of the service's networks and plays its live
channels; it records them, replays past broadcasts, sells video on demand,
places prepaid SIP calls and can be driven from a phone's browser.")
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_NAME kestrel-devserver)
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_SECTION net)
# ffmpeg makes the test clips and pictures; kamailio and baresip are the phone side.
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_DEPENDS "ffmpeg")
set(CPACK_DEBIAN_DEVSERVER_PACKAGE_RECOMMENDS "kamailio, baresip-core")
set(CPACK_COMPONENT_DEVSERVER_DESCRIPTION
    "local demo network of the Kestrel TV service
kestrel-devserver runs a Kestrel TV network on one machine for operators and
testers: the central server, thumbnails, pictures and live ASF streams, on
loopback or any address.")
include(CPack)
