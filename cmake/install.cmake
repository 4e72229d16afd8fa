# Installation in the freedesktop layout (the executable, the desktop entry, the icon in
# the hicolor theme as SVG and as PNG sizes rendered from it at build time, AppStream
# metadata, the manual page and the licence) and the Debian package (make package).
include(GNUInstallDirs)

set(VELMORA_APP_ID io.github.velmora.velmora)
set(VELMORA_RELEASE_DATE 2026-12-20)
set(VELMORA_SCREENSHOT_URL https://raw.githubusercontent.com/velmora/velmora/main/docs/screenshot.png)
set(VELMORA_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
  set(data ${PROJECT_SOURCE_DIR}/data)
  set(gen ${CMAKE_BINARY_DIR}/data)

  # The icon: the window's own SVG, and PNGs drawn from it by the same renderer.
  set(svg ${PROJECT_SOURCE_DIR}/src/qt/resources/velmora.svg)
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(velmora_render_icon ${data}/render_icon.cpp)
    target_link_libraries(velmora_render_icon PRIVATE Qt6::Gui Qt6::Svg)
    target_compile_options(velmora_render_icon PRIVATE ${VELMORA_WARNINGS})
    set(pngs)
    foreach(size ${VELMORA_ICON_SIZES})
      list(APPEND pngs ${gen}/icons/${size}x${size}/apps/${VELMORA_APP_ID}.png)
    endforeach()
    add_custom_command(OUTPUT ${pngs}
      COMMAND velmora_render_icon ${svg} ${gen}/icons ${VELMORA_APP_ID} ${VELMORA_ICON_SIZES}
      DEPENDS velmora_render_icon ${svg}
      COMMENT "Rendering the icon at ${VELMORA_ICON_SIZES} pixels")
    add_custom_target(velmora_icons ALL DEPENDS ${pngs})
    foreach(size ${VELMORA_ICON_SIZES})
      install(FILES ${gen}/icons/${size}x${size}/apps/${VELMORA_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
  endif()
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${VELMORA_APP_ID}.svg)

  install(FILES ${data}/${VELMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${data}/${VELMORA_APP_ID}.metainfo.xml.in ${gen}/${VELMORA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${gen}/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The manual page, compressed as Debian installs manual pages.
  configure_file(${data}/velmora.1.in ${gen}/velmora.1 @ONLY)
  find_program(GZIP gzip)
  if(GZIP)
    add_custom_command(OUTPUT ${gen}/velmora.1.gz
      COMMAND ${GZIP} -9nc ${gen}/velmora.1 > ${gen}/velmora.1.gz
      DEPENDS ${gen}/velmora.1 ${data}/velmora.1.in)
    add_custom_target(velmora_man ALL DEPENDS ${gen}/velmora.1.gz)
    install(FILES ${gen}/velmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${gen}/velmora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()

  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Debian package. Its library dependencies are computed by dpkg-shlibdeps from
# the executable (the Qt 6 runtime; the xcb and offscreen platforms come with
# libqt6gui6); the Japanese font the windows are drawn in is named here, as no
# library refers to it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "the Velmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small colour-design aid with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION "Find a colour with channel boxes and bars, the system colours, a palette
window or saved favourites, and copy it as RGB(r,g,b), &H00BBGGRR or #RRGGBB.
velmora --convert turns colour texts into all three on the command line.")
set(CPACK_PACKAGE_CONTACT "the Velmora developers <velmora-developers@users.noreply.github.com>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
# Under the Wayland plugin the clipboard is read through wl-paste, bounded; without it
# the toolkit's own read, which a silent owner can hold up.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wl-clipboard")
set(CPACK_STRIP_FILES ON)
include(CPack)
