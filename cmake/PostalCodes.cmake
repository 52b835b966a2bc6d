# The French postal code → commune list, from the npm package codes-postaux 4.x (MIT), which
# scripts/bootstrap fetches once into .cache/npm/ (git ignores it): its JSON is turned at build
# time into share/tatamix/codes_postaux.txt, one line per code, shipped with the program. No
# network here: a missing package is a configure error saying how to get it.
set(TATAMIX_POSTAL_CODES_ARCHIVE "" CACHE FILEPATH "codes-postaux-4.x.tgz (default: the newest in .cache/npm)")
if(NOT TATAMIX_POSTAL_CODES_ARCHIVE)
  file(GLOB postal_archives ${PROJECT_SOURCE_DIR}/.cache/npm/codes-postaux-4.*.tgz)
  set(postal_archive "")
  if(postal_archives)
    list(SORT postal_archives COMPARE NATURAL ORDER DESCENDING)
    list(GET postal_archives 0 postal_archive)
  endif()
else()
  set(postal_archive ${TATAMIX_POSTAL_CODES_ARCHIVE})
endif()
if(NOT postal_archive OR NOT EXISTS "${postal_archive}")
  message(FATAL_ERROR "The postal code list (npm package codes-postaux 4.x) is not in ${PROJECT_SOURCE_DIR}/.cache/npm: "
                      "run scripts/bootstrap, which fetches it once with npm pack, then configure again.")
endif()
string(REGEX REPLACE ".*codes-postaux-([0-9.]+)\\.tgz$" "\\1" postal_version "${postal_archive}")
set(postal_json_dir ${CMAKE_BINARY_DIR}/codes-postaux-${postal_version})
if(NOT EXISTS ${postal_json_dir}/package/codes-postaux.json)
  file(ARCHIVE_EXTRACT INPUT ${postal_archive} DESTINATION ${postal_json_dir} PATTERNS package/codes-postaux.json)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${postal_archive})

add_executable(make_postal_codes ${PROJECT_SOURCE_DIR}/packaging/postal_codes/make_postal_codes.cpp)
set(TATAMIX_POSTAL_CODES_FILE ${CMAKE_BINARY_DIR}/share/tatamix/codes_postaux.txt)
add_custom_command(
  OUTPUT ${TATAMIX_POSTAL_CODES_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/tatamix
  COMMAND make_postal_codes ${postal_json_dir}/package/codes-postaux.json ${postal_version} ${TATAMIX_POSTAL_CODES_FILE}
  DEPENDS make_postal_codes ${postal_json_dir}/package/codes-postaux.json
  COMMENT "Postal codes from codes-postaux ${postal_version}")
add_custom_target(postal_codes ALL DEPENDS ${TATAMIX_POSTAL_CODES_FILE})
install(FILES ${TATAMIX_POSTAL_CODES_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/tatamix)
# Where the program finds it: beside its installed programs, else in this build tree.
file(RELATIVE_PATH TATAMIX_POSTAL_CODES_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tatamix/codes_postaux.txt)
