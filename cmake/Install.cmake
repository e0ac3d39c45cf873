# What `cmake --install build --prefix P` puts where, and the .deb `make package` builds from it.
#   P/bin/wavestrike, its window module P/lib/.../wavestrike/libwavestrike-desktop.so, P/share/wavestrike (content), the desktop entry, the icons, the AppStream
#   metainfo and the licence texts.
set(WS_APP_ID com.tarvello.wavestrike)

install(TARGETS wavestrike RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS wavestrike-desktop LIBRARY DESTINATION ${WS_WINDOW_MODULE_DIR})
# The content the game reads; the tools that make it and the icons (installed below) stay behind.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wavestrike
        PATTERN tools EXCLUDE PATTERN icons EXCLUDE PATTERN __pycache__ EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${WS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${WS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/content/fonts/COPYING DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME COPYING.DejaVu)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wavestrike)
set(CPACK_PACKAGE_VENDOR "The Wavestrike developers")
set(CPACK_PACKAGE_CONTACT "The Wavestrike developers <wavestrike@tarvello.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Three modes (SandStorm, Scifi, Zombie) of 15 missions each, enemy waves, a cash economy with a gun shop and gun skins. Plays with keyboard and mouse, a game controller or touch.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read off the shared libraries the binary links (dpkg-shlibdeps), and
# libcurl, which the game loads by name when it first makes a web request.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
include(CPack)
