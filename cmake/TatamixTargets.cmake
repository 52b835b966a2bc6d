# Small helpers so every layer declares its library and its tests the same way.

# tatamix_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]) : DEPS are what the library's
# headers expose (its users get them too), PRIVATE_DEPS what only its sources use.
function(tatamix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# tatamix_test(NAME SOURCES ... [DEPS ...] [GUI]) : one GoogleTest binary, registered with CTest
# and labelled NAME. GUI tests run under the offscreen Qt platform.
function(tatamix_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_GUI)
    # Takes the locale from the environment, as the Qt application of the GUI tests does.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/locale_main.cpp)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
    TATAMIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TATAMIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Labelled with the binary's name, so a pass over some binaries is `ctest -L NAME`.
  set(props LABELS ${name})
  if(ARG_GUI)
    list(APPEND props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${props})
endfunction()

# tatamix_glob(OUT DIR PATTERN... [EXCLUDE REGEX]) : the sources of DIR matching the patterns.
function(tatamix_glob out dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "PATTERNS" ${ARGN})
  set(files "")
  foreach(p ${ARG_PATTERNS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/${p})
    list(APPEND files ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
