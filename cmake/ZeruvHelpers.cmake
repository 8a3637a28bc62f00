# zeruv_add_test(<name> [SERIAL] SOURCES <files...> LIBS <targets...>)
# One GoogleTest binary; its cases are discovered when ctest runs, not at build time.
# SERIAL: its cases run with no other test beside them (a crowd of peers whose
# pace is the point needs the machine's processors to itself).
function(zeruv_add_test name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZERUV_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "ZERUV_BUILD_BIN=${CMAKE_BINARY_DIR}/bin" RUN_SERIAL ${ARG_SERIAL})
endfunction()

# zeruv_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(zeruv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZERUV_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Programs of ours that run during the build (resource packer, picture
# generators) are built with the sanitizers too; what the font libraries
# they call keep until exit is not a build failure.
if(ZERUV_SANITIZE)
  set(ZERUV_BUILD_TOOL ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
else()
  set(ZERUV_BUILD_TOOL)
endif()

# Resource scripts (.rc) are compiled with windres from binutils-mingw-w64,
# preprocessed by the system's cpp; scripts include "platform/resource_ids.h"
# for the style constants.
find_program(ZERUV_WINDRES NAMES x86_64-w64-mingw32-windres windres)
find_program(ZERUV_CPP NAMES cpp)

# zeruv_compile_rc(<out-var> <file.rc> NAME <name> [INCLUDES dirs...] [DEPENDS files...])
# Sets <out-var> to the compiled resource file <name>.res in the build folder.
function(zeruv_compile_rc out rc)
  cmake_parse_arguments(ARG "" "NAME" "INCLUDES;DEPENDS" ${ARGN})
  if(NOT ZERUV_WINDRES)
    message(FATAL_ERROR "windres not found: install binutils-mingw-w64-x86-64")
  endif()
  get_filename_component(rc_abs ${rc} ABSOLUTE)
  get_filename_component(rc_dir ${rc_abs} DIRECTORY)
  get_filename_component(rc_name ${rc_abs} NAME_WE)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/resources/${ARG_NAME}.res)
  set(includes -I${rc_dir} -I${CMAKE_SOURCE_DIR}/platform/include)
  foreach(dir ${ARG_INCLUDES})
    list(APPEND includes -I${dir})
  endforeach()
  add_custom_command(OUTPUT ${res}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/resources
    COMMAND ${ZERUV_WINDRES} --preprocessor=${ZERUV_CPP} --preprocessor-arg=-xc
            --preprocessor-arg=-DRC_INVOKED ${includes} -i ${rc_abs} -O res -o ${res}
    WORKING_DIRECTORY ${rc_dir}
    DEPENDS ${rc_abs} ${ARG_DEPENDS} ${CMAKE_SOURCE_DIR}/platform/include/platform/resource_ids.h
    COMMENT "Compiling resources ${rc_name}.rc"
    VERBATIM)
  set(${out} ${res} PARENT_SCOPE)
endfunction()

# zeruv_add_resource_library(<target> RC <file.rc> OUTPUT <Name.dll> [INCLUDES ...] [DEPENDS ...])
# A resource-only library (PE file) named <Name.dll> in the build's bin folder.
function(zeruv_add_resource_library target)
  cmake_parse_arguments(ARG "" "RC;OUTPUT" "INCLUDES;DEPENDS" ${ARGN})
  zeruv_compile_rc(res ${ARG_RC} NAME ${target} INCLUDES ${ARG_INCLUDES} DEPENDS ${ARG_DEPENDS})
  set(library ${CMAKE_BINARY_DIR}/bin/${ARG_OUTPUT})
  add_custom_command(OUTPUT ${library}
    COMMAND ${ZERUV_BUILD_TOOL} $<TARGET_FILE:resource_library> ${res} ${library}
    DEPENDS ${res} resource_library
    COMMENT "Building resource library ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${library})
endfunction()

# zeruv_embed_resources(<target> RC <file.rc> [INCLUDES ...] [DEPENDS ...])
# Compiles the script into <target> (a program or shared library), where
# the platform finds it in the ELF section ".rsrc".
function(zeruv_embed_resources target)
  cmake_parse_arguments(ARG "" "RC" "INCLUDES;DEPENDS" ${ARGN})
  zeruv_compile_rc(res ${ARG_RC} NAME ${target} INCLUDES ${ARG_INCLUDES} DEPENDS ${ARG_DEPENDS})
  get_filename_component(rc_name ${ARG_RC} NAME_WE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}_${rc_name}_rsrc.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${ZERUV_BUILD_TOOL} $<TARGET_FILE:resource_library> --embed ${res} ${source}
    DEPENDS ${res} resource_library
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()

# zeruv_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> CORPUS <folders...> [RUNS <n>])
# A libFuzzer target (ZERUV_FUZZ builds, clang): the whole build is compiled
# with coverage, so the readers under test are instrumented, not only the
# target's own file. Its test runs a short fixed number of inputs over the
# corpus kept in the tree; new finds go into the build's fuzz-found/<name>,
# to be merged into the corpus by hand (-merge=1). RUNS lowers the count for
# a target whose every input is slow to read.
function(zeruv_add_fuzzer name)
  cmake_parse_arguments(ARG "" "RUNS" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS ${ZERUV_FUZZ_RUNS})
  endif()
  if(NOT ZERUV_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(zeruv_fuzzers ${name})
  set(corpora)
  foreach(folder ${ARG_CORPUS})
    get_filename_component(folder ${folder} ABSOLUTE)
    list(APPEND corpora ${folder})
  endforeach()
  set(found ${CMAKE_BINARY_DIR}/fuzz-found/${name})
  file(MAKE_DIRECTORY ${found})
  add_test(NAME fuzz.${name}
           COMMAND ${name} -runs=${ARG_RUNS} -max_len=${ZERUV_FUZZ_MAX_LEN} -rss_limit_mb=2048
                   -print_final_stats=1 ${found} ${corpora})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()

# A plug-in the spooler loads fresh on every new machine: the code its
# printer set-up runs (the functions listed in SCRIPT, a linker script) is
# put first, right behind the library's headers, so that one page fault maps
# it with them instead of one fault for each 64 KB stretch of code it runs
# through. The listed names are sections: LIBRARIES, the static libraries
# that make up the plug-in, get one section per function. A name that no
# longer exists only costs that speed.
function(zeruv_setup_path_first target)
  cmake_parse_arguments(ARG "" "SCRIPT" "LIBRARIES" ${ARGN})
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  foreach(library ${ARG_LIBRARIES})
    target_compile_options(${library} PRIVATE -ffunction-sections)
  endforeach()
  target_link_options(${target} PRIVATE -Wl,-T,${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# zeruv_language_libraries(<prefix> TABLE <texts.tsv> LIBRARY <file prefix> TEXTS <texts prefix>
#     [NAME code|word] [OUTPUT_DIR <folder in bin>] [INCLUDE headers...] [DEFINE lines...]
#     [TEMPLATE scripts...] [MARKER text=macro...] [INCLUDES dirs...] [DEPENDS files...] [NO_LIBRARIES])
# Writes, at build time, each language's resource scripts from a program's
# text table (cmake/language_scripts.py) into <build>/languages and, unless
# NO_LIBRARIES, builds each language's resource library <LIBRARY><code>.dll
# (or <LIBRARY><Word>.dll) into bin/<OUTPUT_DIR>. Sets <prefix>_WORDS,
# <prefix>_CODES, <prefix>_NAMES (the library names without ".dll"),
# <prefix>_TARGETS (<prefix>_<library name> each), <prefix>_DIR (the
# scripts' folder) and <prefix>_SCRIPTS. The library targets join the
# global property ZERUV_LANGUAGE_LIBRARIES, which the main command builds.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(zeruv_language_libraries prefix)
  cmake_parse_arguments(ARG "NO_LIBRARIES" "TABLE;LIBRARY;TEXTS;NAME;OUTPUT_DIR"
                        "INCLUDE;DEFINE;TEMPLATE;MARKER;INCLUDES;DEPENDS" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME code)
  endif()
  get_filename_component(table ${ARG_TABLE} ABSOLUTE)
  get_filename_component(table_dir ${table} DIRECTORY)
  set(generator ${CMAKE_SOURCE_DIR}/cmake/language_scripts.py)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/languages)
  set(args --table ${table} --out ${out} --library ${ARG_LIBRARY} --texts ${ARG_TEXTS} --name ${ARG_NAME})
  foreach(option INCLUDE DEFINE TEMPLATE MARKER)
    string(TOLOWER ${option} flag)
    foreach(item ${ARG_${option}})
      list(APPEND args --${flag} ${item})
    endforeach()
  endforeach()
  # The table's columns decide the languages, so a new column reconfigures.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table} ${generator})
  execute_process(COMMAND ${Python3_EXECUTABLE} ${generator} ${args} --list
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the text table ${table}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(words)
  set(codes)
  set(names)
  set(scripts)
  list(FILTER lines EXCLUDE REGEX "^$")
  foreach(line ${lines})
    string(REPLACE "|" ";" fields "${line}")
    list(GET fields 0 word)
    list(GET fields 1 code)
    list(GET fields 2 name)
    list(APPEND words ${word})
    list(APPEND codes ${code})
    list(APPEND names ${name})
    list(APPEND scripts ${out}/${ARG_TEXTS}${code}.rc ${out}/${name}.rc)
  endforeach()
  add_custom_command(OUTPUT ${scripts}
    COMMAND ${Python3_EXECUTABLE} ${generator} ${args}
    DEPENDS ${table} ${generator}
    COMMENT "Writing the language scripts of ${ARG_TABLE}"
    VERBATIM)
  set(targets)
  if(NOT ARG_NO_LIBRARIES)
    set(folder)
    if(ARG_OUTPUT_DIR)
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin/${ARG_OUTPUT_DIR})
      set(folder ${ARG_OUTPUT_DIR}/)
    endif()
    foreach(name ${names})
      zeruv_add_resource_library(${prefix}_${name} RC ${out}/${name}.rc OUTPUT ${folder}${name}.dll
                                 INCLUDES ${table_dir} ${ARG_INCLUDES} DEPENDS ${scripts} ${ARG_DEPENDS})
      list(APPEND targets ${prefix}_${name})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY ZERUV_LANGUAGE_LIBRARIES ${targets})
  endif()
  set(${prefix}_WORDS ${words} PARENT_SCOPE)
  set(${prefix}_CODES ${codes} PARENT_SCOPE)
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set(${prefix}_TARGETS ${targets} PARENT_SCOPE)
  set(${prefix}_DIR ${out} PARENT_SCOPE)
  set(${prefix}_SCRIPTS ${scripts} PARENT_SCOPE)
endfunction()

# Precompiled headers: nine tenths of what the compiler reads for a file of
# ours is the standard library (and GoogleTest in a test), read again for
# each of a thousand files. Every C++ target reuses one of four precompiled
# headers, made once with the flags its kind of target is built with: a
# library's (-fPIC) or a program's (-fPIE), each with GoogleTest for the
# targets that use it. The compiler refuses a header made with other language
# options, so a target with compile options beyond the build's own (or
# hidden symbols) gets one of its own. Off by default where a compiler cache
# is the launcher: the cache cannot key a file on a precompiled header it is
# not set up for, and it already saves what the header would.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(zeruv_pch_default OFF)
else()
  set(zeruv_pch_default ON)
endif()
option(ZERUV_PCH "Build with precompiled standard library and GoogleTest headers" ${zeruv_pch_default})
set(ZERUV_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <filesystem> <fstream> <functional> <iterator> <map> <memory> <mutex>
  <optional> <set> <span> <sstream> <string> <string_view> <thread> <unordered_map>
  <utility> <vector>)

function(zeruv_list_targets out folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub ${folders})
    zeruv_list_targets(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# zeruv_precompile_headers(): called once, after every module has joined.
function(zeruv_precompile_headers)
  if(NOT ZERUV_PCH)
    return()
  endif()
  # C++ headers for C++ files only ("$<ANGLE-R>" closes a name inside the condition).
  set(headers)
  foreach(header ${ZERUV_PCH_HEADERS})
    string(REPLACE ">" "$<ANGLE-R>" header ${header})
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  set(test_headers ${headers} "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
                              "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>")
  set(stub ${CMAKE_BINARY_DIR}/precompiled/stub.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "int main() { return 0; }\n")
  zeruv_list_targets(targets ${CMAKE_SOURCE_DIR})
  get_property(common_options DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  add_library(zeruv_pch_library STATIC ${stub})
  target_precompile_headers(zeruv_pch_library PRIVATE ${headers})
  add_executable(zeruv_pch_program ${stub})
  target_precompile_headers(zeruv_pch_program PRIVATE ${headers})
  if(ZERUV_TESTS)
    add_executable(zeruv_pch_test ${stub})
    add_library(zeruv_pch_test_library STATIC ${stub})
    foreach(host zeruv_pch_test zeruv_pch_test_library)
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
      target_precompile_headers(${host} PRIVATE ${test_headers})
    endforeach()
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(sources ${target} SOURCES)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility)
      list(APPEND options -fvisibility=${visibility})
    endif()
    # Code placement only: the header reads the same.
    list(REMOVE_ITEM options -ffunction-sections)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources files)
    set(test OFF)
    if("GTest::gtest" IN_LIST libraries OR "GTest::gmock" IN_LIST libraries)
      set(test ON)
    endif()
    if(NOT "${options}" STREQUAL "${common_options}")
      # A header of its own pays for itself only over a few files.
      if(files LESS 4)
        continue()
      elseif(test)
        target_precompile_headers(${target} PRIVATE ${test_headers})
      else()
        target_precompile_headers(${target} PRIVATE ${headers})
      endif()
    elseif(test AND type STREQUAL "EXECUTABLE")
      target_precompile_headers(${target} REUSE_FROM zeruv_pch_test)
    elseif(test)
      target_precompile_headers(${target} REUSE_FROM zeruv_pch_test_library)
    elseif(type STREQUAL "EXECUTABLE")
      target_precompile_headers(${target} REUSE_FROM zeruv_pch_program)
    else()
      target_precompile_headers(${target} REUSE_FROM zeruv_pch_library)
    endif()
  endforeach()
endfunction()
