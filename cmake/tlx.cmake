# Helpers shared by every folder's CMakeLists.txt.
#
# Each library sees only its own headers and those of the libraries it links:
# its include root is a folder of the build tree holding one link to its own
# source folder, so an include of a higher layer does not compile.

set(TLX_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)

# tlx_library(<name> [FOLDERS <dir>...] [DEPS <target>...] [PUBLIC_LIBS <lib>...])
# One static library from every .cpp of its folders (default: the folder of
# the calling CMakeLists.txt). Folders are given relative to the source root.
function(tlx_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;PUBLIC_LIBS" ${ARGN})
  if(NOT ARG_FOLDERS)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(ARG_FOLDERS ${_rel})
  endif()
  set(_root ${TLX_INCLUDE_ROOT}/${name})
  set(_sources)
  foreach(_folder IN LISTS ARG_FOLDERS)
    file(GLOB _found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${_folder}/*.cpp)
    list(APPEND _sources ${_found})
    # Link the top-level folder of this path (cas/core gives cas).
    string(REGEX REPLACE "/.*" "" _top ${_folder})
    if(NOT EXISTS ${_root}/${_top})
      file(MAKE_DIRECTORY ${_root})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${_top} ${_root}/${_top} SYMBOLIC)
    endif()
  endforeach()
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${_root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  else()
    # A folder whose sources have not landed yet still gives its include root.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# tlx_test(<name> DEPS <target>... [QT]) : one GoogleTest program from every
# .cpp of the calling folder; each test case becomes a CTest test. With QT the
# program is a Qt widgets test: it shares tests/qt_test_main.cpp, which makes
# one QApplication, and its tests run on the offscreen platform.
function(tlx_test name)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  set(_libs GTest::gtest GTest::gtest_main GTest::gmock)
  set(_properties)
  if(ARG_QT)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
    list(APPEND _sources ${PROJECT_SOURCE_DIR}/tests/qt_test_main.cpp)
    set(_libs Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    set(_properties PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  add_executable(${name} ${_sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${_libs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TLX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${_properties})
endfunction()

# tlx_fuzzer(<name> SOURCE <file> DEPS <target>...) : a fuzz target. With
# TLX_FUZZ it is a libFuzzer program; otherwise it is linked with a driver that
# replays the committed corpus in tests/fuzz/corpus/<name>, run as a test.
function(tlx_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # Fuzz targets share helpers with the tests of the folder they drive.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(TLX_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay.${name}
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  endif()
endfunction()

