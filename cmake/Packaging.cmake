# The Debian package, built by `cpack -G DEB` in the build directory (scripts/package.sh).
# Its dependencies come from dpkg-shlibdeps reading the installed program.
include(GNUInstallDirs)
set(CPACK_PACKAGE_NAME chengxing-calendar)
set(CPACK_PACKAGE_VENDOR "Chengxing")
set(CPACK_PACKAGE_CONTACT "Chengxing Calendar maintainers <calendar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese perpetual calendar (澄星万年历)")
set(CPACK_PACKAGE_DESCRIPTION "Shows one Gregorian month at a time with the Chinese \
lunar date of every day, its festivals and solar terms, and beside it the selected day's \
information: era year, both dates, birth flower, star sign and zodiac animal.")
if(CALENDAR_HOME_PAGE_URL)
  set(CPACK_PACKAGE_HOMEPAGE_URL ${CALENDAR_HOME_PAGE_URL})
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows' Chinese text needs a font with CJK glyphs; the sync's passwords, a keyring
# (Secret Service); a Wayland session without XWayland, Qt's Wayland plugin.
# Qt's own dialogs (message boxes, file dialogs, the date popup) in Chinese in any locale:
# Qt's translations are read at run time, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, gnome-keyring, qt6-wayland")

# Debian wants the licence of every package at this place: the notice of the data taken
# from other works, then the program's licence.
file(READ ${PROJECT_SOURCE_DIR}/NOTICE _calendar_notice)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _calendar_licence)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/copyright
     CONTENT "${_calendar_notice}\n${_calendar_licence}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/NOTICE ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${CMAKE_BINARY_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

include(CPack)
