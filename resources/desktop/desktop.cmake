# Desktop integration: the application icon rendered from its SVG at the sizes desktops
# ask for, the same seal as the emblem beside the title and as the window icon, and the
# install rules for the icons (the desktop entry and the metadata are installed with the
# program, in ui/).
# Included from resources/CMakeLists.txt, so the rendered files can be embedded there.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
include(GNUInstallDirs)

set(_desktop ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
set(_icon_svg ${_desktop}/${CALENDAR_APP_ID}.svg)
set(_rendered ${CMAKE_CURRENT_BINARY_DIR}/rendered)

# One rendering rule: output file, side in pixels.
function(_calendar_render out side)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_rendered}/icons ${_rendered}/pictures
    COMMAND ${RSVG_CONVERT} --width ${side} --height ${side} --output ${out} ${_icon_svg}
    DEPENDS ${_icon_svg}
    COMMENT "Rendering the application icon at ${side} px"
    VERBATIM)
endfunction()

set(_icon_pngs)
foreach(side 16 32 48 64 128 256)
  set(png ${_rendered}/icons/${side}.png)
  _calendar_render(${png} ${side})
  list(APPEND _icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps
          RENAME ${CALENDAR_APP_ID}.png)
endforeach()
_calendar_render(${_rendered}/pictures/emblem.png 48)
_calendar_render(${_rendered}/pictures/emblem@2x.png 96)

# ":/icons/16.png" .. ":/icons/256.png" for the window icon; ":/pictures/emblem.png".
qt_add_resources(resources app_icon
  PREFIX "/"
  BASE ${_rendered}
  FILES ${_icon_pngs} ${_rendered}/pictures/emblem.png ${_rendered}/pictures/emblem@2x.png)

install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
