# Installation of the desktop files, and the Debian packages: one per
# component, named as Debian names them.
#   programas   imagiro             the programs, their data, desktop files and man pages
#   biblioteca  libimagiro1         libimagiro.so.1
#   desarrollo  libimagiro-dev      headers, CMake package, imagiro.pc
#   python      python3-imagiro     the Python module
#   qt6         imagiro-qt6-plugin  the Qt image-format plugin
#   pixbuf      imagiro-gdk-pixbuf  the gdk-pixbuf loader
# A package is made only for a component that has files.

install(FILES data/imagiro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/imagiro.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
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

# Each package carries the copyright and the changelog in its own folder.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${changelog})

set(CPACK_DEBIAN_PROGRAMAS_PACKAGE_NAME imagiro)
set(CPACK_DEBIAN_BIBLIOTECA_PACKAGE_NAME libimagiro${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_DESARROLLO_PACKAGE_NAME libimagiro-dev)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-imagiro)
set(CPACK_DEBIAN_QT6_PACKAGE_NAME imagiro-qt6-plugin)
set(CPACK_DEBIAN_PIXBUF_PACKAGE_NAME imagiro-gdk-pixbuf)

get_cmake_property(componentes COMPONENTS)
foreach(componente ${componentes})
  string(TOUPPER ${componente} nombre)
  install(FILES packaging/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${nombre}_PACKAGE_NAME}
          COMPONENT ${componente})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_PACKAGE_NAME imagiro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "IMAGIRO developers <imagiro@imagiro.example.org>")
set(CPACK_DEBIAN_PACKAGE_SOURCE imagiro)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A package that links libimagiro.so.1 finds it in the library's package,
# built in the same run (dpkg-shlibdeps runs in each component's folder).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../biblioteca/usr/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://imagiro.example.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(sobre_imagiro
    "IMAGIRO opens BMP, PCX, GIF, Targa and the course's PIC and QIM image\nfiles, shows them, lists their header fields, converts them to QIM, and\nconverts QIM to PCX or to PIC grey levels.")

set(CPACK_DEBIAN_PROGRAMAS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAMAS_DESCRIPTION
    "image viewer and converter for a course on computer vision\n${sobre_imagiro} Its interface is in Spanish.\nimagiro-cli offers the same conversions on the command line.")
# The X11 platform plugin is loaded at run time, so no library names it.
set(CPACK_DEBIAN_PROGRAMAS_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The fonts that stand in for the windows' Arial and decorative faces.
set(CPACK_DEBIAN_PROGRAMAS_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-urw-base35")
# dpkg-shlibdeps cannot tell that libimagiro.so.1 comes from a package built
# beside it: a program linked with it says so itself.
foreach(programa imagiro imagiro-cli)
  if(TARGET ${programa})
    get_target_property(enlazadas ${programa} LINK_LIBRARIES)
    if("imagiro_lib" IN_LIST enlazadas OR "imagiro::imagiro" IN_LIST enlazadas)
      set(CPACK_COMPONENT_PROGRAMAS_DEPENDS biblioteca)
    endif()
  endif()
endforeach()

set(CPACK_DEBIAN_BIBLIOTECA_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_BIBLIOTECA_DESCRIPTION
    "image library of IMAGIRO, for a course on computer vision\n${sobre_imagiro}\n\nThis package holds the shared library.")
# The PIC header template the library takes when given none is the
# programs' (share/imagiro): a file whose name does not change with the
# SONAME stays out of the library's package.
set(CPACK_DEBIAN_BIBLIOTECA_PACKAGE_RECOMMENDS imagiro)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ldconfig runs from a trigger, as Debian asks. Naming a postinst and a
# postrm that do not exist keeps CPack from writing scripts that call it.
set(CPACK_DEBIAN_BIBLIOTECA_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/libimagiro1/triggers
    ${CMAKE_CURRENT_BINARY_DIR}/ninguno/postinst ${CMAKE_CURRENT_BINARY_DIR}/ninguno/postrm)

set(CPACK_DEBIAN_DESARROLLO_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DESARROLLO_DESCRIPTION
    "image library of IMAGIRO - development files\n${sobre_imagiro}\n\nThis package holds the C++ headers, the CMake package and the\npkg-config file.")
set(CPACK_COMPONENT_DESARROLLO_DEPENDS biblioteca)

set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "image library of IMAGIRO - Python 3 module\n${sobre_imagiro}\n\nThis package holds the module imagiro, over NumPy arrays.")
set(CPACK_COMPONENT_PYTHON_DEPENDS biblioteca)
# Built for one version of Python 3, and NumPy at run time.
if(IMAGIRO_PYTHON_VERSION)
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\1" mayor "${IMAGIRO_PYTHON_VERSION}")
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\2" menor "${IMAGIRO_PYTHON_VERSION}")
  math(EXPR siguiente "${menor} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${IMAGIRO_PYTHON_VERSION}~), python3 (<< ${mayor}.${siguiente}), python3-numpy")
endif()

set(CPACK_DEBIAN_QT6_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_QT6_DESCRIPTION
    "QIM and PIC images for every Qt 6 program\n${sobre_imagiro}\n\nThis package holds the Qt 6 image-format plugin that reads QIM and PIC\nfiles and writes QIM.")
set(CPACK_COMPONENT_QT6_DEPENDS biblioteca)

# No maintainer script: installing a file in gdk-pixbuf's loader folder sets
# off libgdk-pixbuf-2.0-0's trigger, which rebuilds the loader cache.
set(CPACK_DEBIAN_PIXBUF_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PIXBUF_DESCRIPTION
    "QIM and PIC images for every GTK program\n${sobre_imagiro}\n\nThis package holds the gdk-pixbuf loader that reads QIM and PIC files.")
set(CPACK_COMPONENT_PIXBUF_DEPENDS biblioteca)
include(CPack)
