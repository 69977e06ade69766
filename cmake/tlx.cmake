# Helpers shared by every folder's CMakeLists.txt.
#
# Each library sees only its own headers and those of the libraries it links:
# its include root is a folder of the build tree holding one link to its own
# source folder, so an include of a higher layer does not compile.

set(TLX_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)

# Unity batches for the test programs: the sanitized build spent most of its
# time compiling the same GoogleTest and library templates again in every
# small test file. A batch compiles a few test files of one folder as one
# unit, so a test file keeps its own helpers in
#   namespace { inline namespace TLX_UNITY_ID { ... }}  // namespace
# where TLX_UNITY_ID is unique to the file in a batch (and empty otherwise);
# anything at file scope outside it needs a name no other test file of its
# folder uses. Developers who rebuild one test file often may turn it off.
option(TLX_UNITY_BUILD "Compile the test programs in unity batches" ON)
set(TLX_UNITY_BATCH 16)

# tlx_unity(<target>) : the target compiles in unity batches when they are on.
function(tlx_unity target)
  if(TLX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TLX_UNITY_BATCH}
                          UNITY_BUILD_UNIQUE_ID TLX_UNITY_ID)
    # A batch includes its files, so a test class outside a file's namespace
    # whose fixture is inside it looks to the compiler like one in a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  else()
    target_compile_definitions(${target} PRIVATE TLX_UNITY_ID=)
  endif()
endfunction()

# The standard headers the libraries' own headers include, precompiled: they
# were some 95% of the lines of a typical source after preprocessing, and
# parsing them again was a third to a half of each file's compile time in the
# sanitized build. The libraries without Qt compile under the same flags, so
# they share one header, made by a target of those flags and nothing of its
# own: a header per library cost as much as two of its sources, some thirty
# times over. A library that links Qt makes its own (Qt sets its users' code
# model and macros, under which the shared header is refused).
set(TLX_LIBRARY_PCH <algorithm> <array> <cstddef> <cstdint> <cstring> <functional> <map> <memory> <optional>
    <span> <string> <string_view> <unordered_map> <utility> <vector>)

function(tlx_library_pch_owner)
  if(TARGET tlx_library_pch)
    return()
  endif()
  set(_source ${PROJECT_BINARY_DIR}/tlx_library_pch.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "void TlxLibraryPchOwner() {}\n")
  endif()
  add_library(tlx_library_pch STATIC EXCLUDE_FROM_ALL ${_source})
  target_precompile_headers(tlx_library_pch PRIVATE ${TLX_LIBRARY_PCH})
  target_compile_options(tlx_library_pch PRIVATE -Winvalid-pch)
endfunction()

# tlx_library(<name> [FOLDERS <dir>...] [DEPS <target>...] [PUBLIC_LIBS <lib>...]
#             [PCH <header>...])
# One static library from every .cpp of its folders (default: the folder of
# the calling CMakeLists.txt). Folders are given relative to the source root.
# PCH adds headers to the precompiled ones of a library that links Qt: the Qt
# widget headers were two thirds of a dialog source's compile time.
function(tlx_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;PUBLIC_LIBS;PCH" ${ARGN})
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
    tlx_links_qt(_qt ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    if(_qt)
      target_precompile_headers(${name} PRIVATE ${TLX_LIBRARY_PCH} ${ARG_PCH})
    elseif(ARG_PCH)
      message(FATAL_ERROR "tlx_library(${name}): PCH is for the libraries that link Qt")
    else()
      tlx_library_pch_owner()
      target_precompile_headers(${name} REUSE_FROM tlx_library_pch)
    endif()
    target_compile_options(${name} PRIVATE -Winvalid-pch)
  else()
    # A folder whose sources have not landed yet still gives its include root.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# How ctest runs the GoogleTest programs. By default each program is a few
# ctest tests, one process per shard (GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX):
# starting a sanitized program for every test case cost more than the cases.
# A failing shard still names its failed cases. To run some cases alone:
#   GTEST_FILTER='Suite.*' ctest -R test_cas
# or configure with TLX_TEST_CASES=ON for one ctest test per case.
option(TLX_TEST_CASES "Register every GoogleTest case as its own ctest test" OFF)
set(TLX_TEST_LAUNCHER "" CACHE STRING
    "Command put before every test command, given the test name first (tools/ci_cost.sh sets it)")
# Longest a test or shard may run, well below CI's limit, so a hang ends as a failure.
set(TLX_TEST_TIMEOUT 900)

# tlx_add_test(NAME <name> COMMAND <program or target> <args>...) : add_test
# through the launcher, when one is set.
function(tlx_add_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  list(POP_FRONT ARG_COMMAND _program)
  if(TARGET ${_program})
    set(_program $<TARGET_FILE:${_program}>)
  endif()
  set(_launcher)
  if(TLX_TEST_LAUNCHER)
    set(_launcher ${TLX_TEST_LAUNCHER} ${ARG_NAME})
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${_launcher} ${_program} ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${TLX_TEST_TIMEOUT})
endfunction()

# tlx_gtest(<target> SHARDS <n> [COST <c>] [ENVIRONMENT <var=value>...]) :
# registers a GoogleTest program as <n> ctest shards, <target>.<i>. COST is
# the program's weight (about its CPU seconds in the sanitized build): ctest
# starts the costliest tests first, so that on few cores no long shard is
# left to run alone at the end.
function(tlx_gtest target)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(TLX_TEST_CASES)
    set(_properties)
    if(ARG_ENVIRONMENT)
      set(_properties PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${_properties})
    return()
  endif()
  math(EXPR _last "${ARG_SHARDS} - 1")
  foreach(_index RANGE ${_last})
    set(_name ${target}.${_index})
    tlx_add_test(NAME ${_name} COMMAND ${target})
    set(_environment ${ARG_ENVIRONMENT})
    if(ARG_SHARDS GREATER 1)
      list(APPEND _environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${_index})
    endif()
    if(_environment)
      set_tests_properties(${_name} PROPERTIES ENVIRONMENT "${_environment}")
    endif()
    if(ARG_COST)
      math(EXPR _cost "${ARG_COST} / ${ARG_SHARDS}")
      set_tests_properties(${_name} PROPERTIES COST ${_cost})
    endif()
  endforeach()
endfunction()

# The headers every test program includes, precompiled. The plain programs
# share one precompiled header, made by a target of their flags and no
# definitions of its own (the compiler refuses a header made under another
# definition of a macro): each copy cost as much as a unity batch. A program
# that links Qt makes its own (Qt sets its users' code model, and its modules'
# macros are read by the Qt test headers).
set(TLX_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <functional>
    ${PROJECT_SOURCE_DIR}/tests/test_data.h)
set(TLX_QT_TEST_PCH <QApplication> <QtTest/QTest> <QSignalSpy> <QWidget>)

function(tlx_test_pch_owner)
  if(TARGET tlx_test_pch)
    return()
  endif()
  set(_source ${PROJECT_BINARY_DIR}/tlx_test_pch.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "int main() { return 0; }\n")
  endif()
  # A program, as the test programs are, so that its code model is theirs.
  add_executable(tlx_test_pch EXCLUDE_FROM_ALL ${_source})
  target_link_libraries(tlx_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(tlx_test_pch PRIVATE ${TLX_TEST_PCH})
  tlx_test_flags(tlx_test_pch)
  if(NOT TLX_UNITY_BUILD)
    target_compile_definitions(tlx_test_pch PRIVATE TLX_UNITY_ID=)
  endif()
endfunction()

# The test programs' own code compiles slowest (every assertion is a macro)
# and runs least: unoptimised, and without the undefined-behaviour checks,
# which made a third of its compile time; the code under test keeps both,
# and the address checks stay on the tests' own reads of what it returns.
function(tlx_test_flags target)
  # Says so when a program cannot use its precompiled header.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  if(TLX_SANITIZE)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Debug>:-O0;-fno-sanitize=undefined>")
  endif()
endfunction()

# tlx_fixed_address(<target>) : a test program (or a driver the tests start) of the
# sanitized build linked at a fixed address. The suite starts such programs some two
# hundred times (every shard, every fuzz target, the comparison drivers), and a
# position-independent one had two million relocations of the sanitizers' data to
# apply at each start: a fifth of a start's cost. Not for the programs that link Qt,
# whose libraries expect position-independent users.
function(tlx_fixed_address target)
  if(TLX_SANITIZE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# tlx_links_qt(<var> <target>...) : whether any of the targets links Qt,
# directly or through the libraries it links. Qt gives its users its own code
# model (-fPIC), under which a header precompiled for the others is refused.
function(tlx_links_qt var)
  set(_todo ${ARGN})
  set(_seen)
  set(_found FALSE)
  while(_todo)
    list(POP_FRONT _todo _item)
    if(_item MATCHES "^Qt6::")
      set(_found TRUE)
      break()
    endif()
    if(NOT TARGET ${_item} OR _item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    get_target_property(_links ${_item} INTERFACE_LINK_LIBRARIES)
    if(_links)
      list(APPEND _todo ${_links})
    endif()
  endwhile()
  set(${var} ${_found} PARENT_SCOPE)
endfunction()

# Each test program finds its data folder through kTlxTestData (test_data.h),
# defined in a source of its own rather than on its command line, so that
# the programs' flags stay the same.
function(tlx_test_data target)
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_data.cpp)
  set(_text "extern const char kTlxTestData[];\nconst char kTlxTestData[] = \"${CMAKE_CURRENT_SOURCE_DIR}/data\";\n")
  file(CONFIGURE OUTPUT ${_source} CONTENT "${_text}")
  target_sources(${target} PRIVATE ${_source})
  set_source_files_properties(${_source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# tlx_test(<name> DEPS <target>... [QT] [SHARDS <n>] [COST <c>]) : one
# GoogleTest program from every .cpp of the calling folder, registered as
# tlx_gtest says. With QT the program is a Qt widgets test: it shares
# tests/qt_test_main.cpp, which makes one QApplication, and its tests run on
# the offscreen platform.
function(tlx_test name)
  cmake_parse_arguments(ARG "QT" "SHARDS;COST" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  set(_libs GTest::gtest GTest::gtest_main GTest::gmock)
  set(_environment)
  set(_pch ${TLX_TEST_PCH})
  if(ARG_QT)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
    list(APPEND _sources ${PROJECT_SOURCE_DIR}/tests/qt_test_main.cpp)
    set(_libs Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    set(_environment QT_QPA_PLATFORM=offscreen)
    list(APPEND _pch ${TLX_QT_TEST_PCH})
  endif()
  add_executable(${name} ${_sources})
  tlx_unity(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${_libs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  tlx_test_data(${name})
  tlx_links_qt(_qt ${ARG_DEPS})
  if(ARG_QT OR _qt)
    target_precompile_headers(${name} PRIVATE ${_pch})
  else()
    tlx_test_pch_owner()
    target_precompile_headers(${name} REUSE_FROM tlx_test_pch)
    tlx_fixed_address(${name})
  endif()
  tlx_test_flags(${name})
  tlx_gtest(${name} SHARDS ${ARG_SHARDS} COST ${ARG_COST} ENVIRONMENT ${_environment})
endfunction()

# tlx_fuzzer(<name> SOURCE <file> DEPS <target>...) : a fuzz target. With
# TLX_FUZZ it is a libFuzzer program. Otherwise every target goes into one
# program, fuzz_replay, which replays the committed corpus in
# tests/fuzz/corpus/<name> as the test fuzz_replay.<name>: a program per
# target cost seventy links of the sanitized libraries, a few seconds each.
# There each target's entry point takes a name of its own
# (TlxFuzz_<name>), and a generated line registers it under the target's name.
function(tlx_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  if(TLX_FUZZ)
    add_executable(${name} ${ARG_SOURCE})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    # Fuzz targets share helpers with the tests of the folder they drive.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  if(NOT TARGET fuzz_replay)
    add_executable(fuzz_replay ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    target_include_directories(fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(fuzz_replay PRIVATE TLX_FUZZ_REPLAY)
    # The libraries' precompiled standard headers: the standard headers do not read the
    # replay's macros, so the header made without them serves here.
    tlx_library_pch_owner()
    target_precompile_headers(fuzz_replay REUSE_FROM tlx_library_pch)
    target_compile_options(fuzz_replay PRIVATE -Winvalid-pch)
    tlx_fixed_address(fuzz_replay)
  endif()
  set(_register ${CMAKE_CURRENT_BINARY_DIR}/register_${name}.cpp)
  file(CONFIGURE OUTPUT ${_register} @ONLY CONTENT [=[
#include <cstddef>
#include <cstdint>
extern "C" int TlxFuzz_@name@(const uint8_t* data, size_t size);
bool TlxRegisterFuzzTarget(const char* name, int (*entry)(const uint8_t*, size_t));
namespace {
const bool kRegistered = TlxRegisterFuzzTarget("@name@", TlxFuzz_@name@);
}  // namespace
]=])
  get_filename_component(_source ${ARG_SOURCE} ABSOLUTE)
  set_source_files_properties(${_source} PROPERTIES COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=TlxFuzz_${name})
  target_sources(fuzz_replay PRIVATE ${_source} ${_register})
  # The registration line needs none of the precompiled headers, whose loading
  # was most of the seventy lines' compile time.
  set_source_files_properties(${_register} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(fuzz_replay PRIVATE ${ARG_DEPS})
  tlx_add_test(NAME fuzz_replay.${name}
               COMMAND fuzz_replay ${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
endfunction()

