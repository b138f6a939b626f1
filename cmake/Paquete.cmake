# Installation of the desktop files and the Debian package.
include(GNUInstallDirs)

install(FILES data/imagiro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/imagiro-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME imagiro.xml)
install(FILES data/org.imagiro.Imagiro.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/imagiro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(lado 16 32 48 64 128 256)
  install(FILES data/icons/${lado}x${lado}/imagiro.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps)
endforeach()

# Man pages, compressed as Debian wants them.
find_program(GZIP gzip REQUIRED)
foreach(pagina imagiro imagiro-cli)
  set(comprimida ${CMAKE_CURRENT_BINARY_DIR}/man/${pagina}.1.gz)
  add_custom_command(OUTPUT ${comprimida}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/docs/man/${pagina}.1 > ${comprimida}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${pagina}.1)
  list(APPEND paginas_man ${comprimida})
endforeach()
add_custom_target(paginas_man ALL DEPENDS ${paginas_man})
install(FILES ${paginas_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME imagiro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "IMAGIRO developers <imagiro@imagiro.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image viewer and converter for a course on computer vision")
set(CPACK_PACKAGE_DESCRIPTION
    "IMAGIRO opens BMP, PCX, GIF, Targa and the course's PIC and QIM image\nfiles, shows them, lists their header fields, converts them to QIM, and\nconverts QIM to PCX or to PIC grey levels. Its interface is in Spanish.\nimagiro-cli offers the same conversions on the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin is loaded at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The fonts that stand in for the windows' Arial and decorative faces.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-urw-base35")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://imagiro.example.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
