# The Debian package: what `cmake --install` puts where, and CPack's DEB generator over it.
# scripts/package.sh builds the package from a Release build; scripts/check-package.sh runs
# lintian on it and tries the unpacked programs. Layout and reasons: docs/package.md.
#
# The installed programs find their helpers relative to themselves (bin/../share/zolvar, see
# platform::helperDirectories), so they work from an unpacked copy too; only the menu entry
# names its launcher by the absolute path under /usr.

include(GNUInstallDirs)

# Installing and packing take what is built; the scripts build first. Without this CPack would
# build every test and benchmark of the build directory before packing two programs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ZOLVAR_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(ZOLVAR_PACKAGE_OUT ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${ZOLVAR_PACKAGE_OUT})

# The changelog's newest entry must be this version, or the package would describe another one.
file(STRINGS ${ZOLVAR_PACKAGING}/changelog ZOLVAR_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZOLVAR_CHANGELOG_TOP MATCHES "^zolvar \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog starts with \"${ZOLVAR_CHANGELOG_TOP}\": add an entry for ${PROJECT_VERSION}")
endif()

find_program(ZOLVAR_GZIP gzip REQUIRED)
find_program(ZOLVAR_RSVG_CONVERT rsvg-convert REQUIRED)

# Manual pages and the changelog compressed as Debian wants them: gzip -9 without a name or
# time stamp, so the same sources give the same package.
set(ZOLVAR_PACKAGE_FILES)
foreach(page zolvar.1 zolvar-admin.1)
    configure_file(${ZOLVAR_PACKAGING}/${page}.in ${ZOLVAR_PACKAGE_OUT}/${page} @ONLY)
    add_custom_command(OUTPUT ${ZOLVAR_PACKAGE_OUT}/${page}.gz
                       COMMAND ${ZOLVAR_GZIP} -9nf -k ${page}
                       WORKING_DIRECTORY ${ZOLVAR_PACKAGE_OUT}
                       DEPENDS ${ZOLVAR_PACKAGE_OUT}/${page}
                       VERBATIM)
    list(APPEND ZOLVAR_PACKAGE_FILES ${ZOLVAR_PACKAGE_OUT}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${ZOLVAR_PACKAGE_OUT}/changelog.gz
                   COMMAND ${ZOLVAR_GZIP} -9nc ${ZOLVAR_PACKAGING}/changelog > changelog.gz
                   WORKING_DIRECTORY ${ZOLVAR_PACKAGE_OUT}
                   DEPENDS ${ZOLVAR_PACKAGING}/changelog
                   VERBATIM)
# The menu's 48x48 icon, rendered from the drawing for menus that take no SVG.
add_custom_command(OUTPUT ${ZOLVAR_PACKAGE_OUT}/zolvar.png
                   COMMAND ${ZOLVAR_RSVG_CONVERT} -w 48 -h 48 -o zolvar.png ${ZOLVAR_PACKAGING}/zolvar.svg
                   WORKING_DIRECTORY ${ZOLVAR_PACKAGE_OUT}
                   DEPENDS ${ZOLVAR_PACKAGING}/zolvar.svg
                   VERBATIM)
list(APPEND ZOLVAR_PACKAGE_FILES ${ZOLVAR_PACKAGE_OUT}/changelog.gz ${ZOLVAR_PACKAGE_OUT}/zolvar.png)
add_custom_target(zolvar_package_files ALL DEPENDS ${ZOLVAR_PACKAGE_FILES})

# Relocations resolved at start and then made read-only, as Debian builds its programs.
foreach(program zolvar zolvar-admin)
    target_link_options(${program} PRIVATE -Wl,-z,relro -Wl,-z,now)
endforeach()
install(TARGETS zolvar zolvar-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The helpers the program starts by name (the text editor and the archiver of the backup) and
# the menu entry's launcher.
install(PROGRAMS scripts/notepad scripts/rar ${ZOLVAR_PACKAGING}/start-zolvar
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zolvar)
install(FILES ${ZOLVAR_PACKAGING}/zolvar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZOLVAR_PACKAGING}/zolvar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ZOLVAR_PACKAGE_OUT}/zolvar.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES ${ZOLVAR_PACKAGE_OUT}/zolvar.1.gz ${ZOLVAR_PACKAGE_OUT}/zolvar-admin.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZOLVAR_PACKAGING}/copyright ${ZOLVAR_PACKAGE_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zolvar)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolvar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zolvar developers")
set(CPACK_PACKAGE_CONTACT "Zolvar developers <zolvar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "accounting for a small shop (Russian interface)")
set(CPACK_PACKAGE_DESCRIPTION
    "Zolvar keeps the goods cards of a small trading business and their price\n"
    "rules, the stock, receipts and sales whose lines move the stock at once,\n"
    "money over several accounts, and clients with their debts. It prints\n"
    "business documents from text templates the user edits and shows reports\n"
    "in a print preview. The data are SQLite files, one file per table.\n"
    "\n"
    "The package holds the window program zolvar, started from the menu in\n"
    "~/zolvar, and the administrator's command-line tool zolvar-admin.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its X11 platform plugin at run time: no library names it, so dpkg-shlibdeps cannot.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# lp prints the text documents, 7-Zip writes the backup archive, xdg-open opens the saved
# Word documents and is the text editor of last resort; Qt's own dialogs in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, p7zip-full, xdg-utils, qt6-translations-l10n, fonts-dejavu-core")
# What opens a template for editing and a saved report as a document.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-text-editor | gedit | mousepad | kate | featherpad | text-editor, libreoffice-writer | abiword")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
