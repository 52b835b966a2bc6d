# The Debian package (cpack -G DEB, see scripts/package): what `cmake --install` puts in place,
# under /usr. Its dependencies are those of the shared libraries the programs link, plus what
# they load without linking: the fonts the windows and reports draw with and Qt's French
# translations. No maintainer scripts: installing and removing never touch a data folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tatamix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TATAMIX_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "membership manager for a karate club")
set(CPACK_PACKAGE_DESCRIPTION
    "Tatamix keeps one record per member of a karate club: identity, contacts, photo, season, \
measures, fees, documents, age category, belt and results. It filters and searches the members, \
prints cards, lists and reference sheets, exports the list and backs the files up. French \
interface; the members live in a dBase IV table that other dBase programs can share.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-translations-l10n")

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE tatamix_deb_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT tatamix_deb_arch)
  set(tatamix_deb_arch amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tatamix_deb_arch})
set(CPACK_DEBIAN_FILE_NAME "tatamix_${PROJECT_VERSION}_${tatamix_deb_arch}.deb")
include(CPack)
