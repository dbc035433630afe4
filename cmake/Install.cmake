# Installing the game the way a desktop expects (`cmake --install`), and the .deb made from
# that install (`cpack -G DEB`, or scripts/build-deb).
#   bin/quarterturn
#   share/quarterturn/assets/...                       the game finds them beside bin/
#   share/applications/org.quarterturn.Quarterturn.desktop
#   share/icons/hicolor/<N>x<N>/apps/org.quarterturn.Quarterturn.png
#   share/metainfo/org.quarterturn.Quarterturn.metainfo.xml
#   share/man/man6/quarterturn.6.gz
#   share/doc/quarterturn/copyright
include(GNUInstallDirs)
set(QT_APP_ID org.quarterturn.Quarterturn)
set(QT_INSTALL_ASSETS "${CMAKE_INSTALL_DATADIR}/quarterturn/assets")

# The program looks for its assets at the same place relative to itself.
file(RELATIVE_PATH QT_ASSETS_REL "/root/${CMAKE_INSTALL_BINDIR}" "/root/${QT_INSTALL_ASSETS}")
target_compile_definitions(engine PRIVATE QT_INSTALLED_ASSETS_REL="${QT_ASSETS_REL}")

install(TARGETS quarterturn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The HTTP back-end's module, found at the same place relative to the program.
if(TARGET quarterturn-http)
  set(QT_INSTALL_HTTP_MODULE "${CMAKE_INSTALL_LIBDIR}/quarterturn")
  install(TARGETS quarterturn-http LIBRARY DESTINATION ${QT_INSTALL_HTTP_MODULE})
  file(RELATIVE_PATH QT_HTTP_MODULE_REL "/root/${CMAKE_INSTALL_BINDIR}"
       "/root/${QT_INSTALL_HTTP_MODULE}/libquarterturn-http.so")
  target_compile_definitions(engine PRIVATE QT_INSTALLED_HTTP_MODULE_REL="${QT_HTTP_MODULE_REL}")
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${QT_INSTALL_ASSETS}
        PATTERN "README.md" EXCLUDE
        # The bot's proofs are for the tests; the installed game never reads them.
        PATTERN "proofs" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/assets/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME assets.md)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/quarterturn-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QT_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# Man pages are installed compressed, as Debian's policy asks.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/quarterturn.6.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/quarterturn.6 > ${CMAKE_BINARY_DIR}/quarterturn.6.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/quarterturn.6)
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/quarterturn.6.gz)
install(FILES ${CMAKE_BINARY_DIR}/quarterturn.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME quarterturn)
set(CPACK_PACKAGE_VENDOR "The Quarterturn developers")
set(CPACK_PACKAGE_CONTACT "The Quarterturn developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "action puzzle game where you turn the world by quarter turns")
set(CPACK_PACKAGE_DESCRIPTION
    "A small ninja walks, jumps, falls and swims through a chain of hand-made\n\
chambers while you turn the whole world by quarter turns, and gravity turns\n\
with it. 100 levels, an endless free mode, pick-ups, coins and a shop of\n\
costumes. Plays with a mouse, a keyboard, a gamepad or a touch screen.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "quarterturn_${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' package names and versions come from the built program itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libnotify is opened only when a reminder falls due (without it reminders show as banners), so
# the program does not name it and it is recommended here instead.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libnotify4")
# SDL_mixer is opened when the sound device opens, and SQLite when the leaderboard is first
# read, so the program does not name them either; the game has no sound and no embedded board
# without them, so they are dependencies.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libsqlite3-0")
include(CPack)
