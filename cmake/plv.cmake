# One helper family for every target of the project.
#
#   plv_library(<name> [SHARED] [DEPS <public deps>...] [PRIVATE_DEPS <deps>...] [SOURCES <files>...]
#               [ROOMS <sub-folders>...])
#       A static library from every .cpp of the calling folder except tests, fuzz targets,
#       benchmarks and main.cpp (or from SOURCES when given); ROOMS adds the same files of
#       those sub-folders, for a library that groups its files by concern. The repository root is on the
#       include path so that project headers are included by their path from the root.
#       SHARED makes a shared object "libplv<name>.so" whose every function is exported: the
#       platform layer, which stands for the system's own libraries and so is one per process,
#       shared by the programs and every plug-in they load.
#   plv_test(<library> [DEPS <deps>...] [SOURCES <files>...] [ROOMS <sub-folders>...]
#            [ALONE <files>...])
#       One GoogleTest program <library>_test from every *_test.cpp of the folder (and of its
#       ROOMS), linked with the library and the test support (which gives every test a fresh
#       machine root). Its files are compiled in unity groups (PLV_UNITY, see
#       _plv_unity_groups below); ALONE names those that must be compiled by themselves.
#   plv_program(<name> SOURCES <files>... [DEPS <deps>...])
#   plv_fuzz(<name> SOURCES <files>... [DEPS <deps>...] [CORPUS <dirs>...] [MAX_LEN <bytes>])
#       MAX_LEN: the largest input the target's fuzzer makes, when the command line names none
#       (PLV_FUZZ_MAX_LEN; the target passes it on with plvfuzz::UseMaxLen in fuzz_support.h).
#   plv_bench(<name> SOURCES <files>... [DEPS <deps>...])
#   plv_test_library(<target> SOURCE <file> [NAME <file name>] [DIRECTORY <folder>] [DEFINES <defs>...])
#       A small shared library that stands in, in tests, for an outside library the driver
#       loads by name, with hidden visibility (PLV_EXPORT marks its entry points). Its file is
#       <folder>/<file name>, by default ${PROJECT_BINARY_DIR}/modules/<target>.dll (tests find
#       it there through plvtest::BuiltProgram("modules/<target>.dll")).
#   plv_resources(<target> OUTPUT <NAME.DLL> SOURCES <file.rc>... [DEPENDS <files>...]
#                 [INCLUDE_DIRS <dirs>...] [DESTINATION <dir>])
#       Compiles resource scripts with tools/plvrc into one resource library at build time.
#       The library is written to DESTINATION/<NAME.DLL>, by default
#       ${PROJECT_BINARY_DIR}/resources/<NAME.DLL> (tests find it there through
#       plvtest::BuiltProgram("resources/<NAME.DLL>")). <target> is a custom target, built by
#       default, that the library belongs to: add_dependencies() on it makes a test or program
#       wait for the library. Its path is the target's property PLV_RESOURCE_FILE. Included
#       headers and the files that the scripts name are tracked; DEPENDS adds further files.
#   plv_embed_resources(<target> SOURCES <file.rc>... [DEPENDS <files>...] [INCLUDE_DIRS <dirs>...])
#       Compiles resource scripts and stores them in the program or shared library <target>
#       itself (its ELF section ".plvrsrc"), where FindResourceW and GetFileVersionInfoW on
#       that module find them.
#   plv_find_test_interpreter()
#       Sets PLV_GPCL6 (a cache entry the command line may set) to the independent page-stream
#       interpreter that renders every job the tests write: $ENV{PLV_GPCL6}, else the test tools
#       beside the checkout (../shared/tools/gpcl6), else those beside the checkout this one was
#       cloned from, else gpcl6 on the PATH. Without one the tests that render fail and say so.

set(PLV_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports -Wrestrict on the standard strings' inlined copies in optimised builds
  # where no overlap can occur (a known false positive, GCC bug 105329): release builds of
  # std::u16string code fail on it. Real overlaps still meet the sanitizers' memcpy check.
  list(APPEND PLV_WARNINGS -Wno-restrict)
endif()

add_compile_options(${PLV_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A shared object of the project must unload at its last FreeLibrary; GNU unique symbols
  # (which GCC gives some inline variables of the standard library) would pin it in memory.
  add_compile_options(-fno-gnu-unique)
endif()
if(PLV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
if(PLV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PLV_FUZZ needs clang")
  endif()
  # A fuzzer's report, like a sanitizer's in the tests this build also runs, needs the file and
  # line of every frame, not the types and variables of full debug information, which would
  # cost about a tenth of the build's compile time and a fifth of its object sizes. A build for
  # a debugger is configured without PLV_FUZZ.
  foreach(config RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-gline-tables-only\\2" CMAKE_CXX_FLAGS_${config}
           "${CMAKE_CXX_FLAGS_${config}}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-gline-tables-only\\2" CMAKE_C_FLAGS_${config}
           "${CMAKE_C_FLAGS_${config}}")
  endforeach()
  # Only the libraries (and the fuzz targets' own files) carry the fuzzer's coverage
  # instrumentation: the test programs and tools that link the same libraries need none, and it
  # would cost a third more compile time in their large files.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
if(PLV_SANITIZE OR PLV_FUZZ)
  # A sanitized program's start first relocates every address in its global descriptors and
  # coverage tables, well over a million in the main job and the larger test programs, and the
  # test run starts such programs thousands of times. A program linked at a fixed address has
  # none of those relocations in itself (its shared objects keep theirs); address randomisation
  # of the program matters to a shipped build, not to this checking one.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()

option(PLV_UNITY "Compile the files of each test program in a few unity groups" ON)
# One process per test case lets `ctest -R Name` pick single tests; the shards start each
# program about once per dozen tests, which is where most of a whole run's time goes under the
# sanitizers (loading and relocating the program, the leak check at its exit).
option(PLV_TEST_SHARDS "Run each test program in shards of about a dozen tests per process" OFF)
set(PLV_UNITY_GROUPS 8 CACHE STRING "How many unity groups the files of one test program fall into")

# lld links the sanitized test programs four times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PLV_HAVE_LLD)
if(PLV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

find_program(PLV_CCACHE ccache)
if(PLV_CCACHE)
  # A precompiled header is only cached when ccache may disregard its defines and time stamps.
  set(CMAKE_C_COMPILER_LAUNCHER ${PLV_CCACHE} CACHE STRING "" FORCE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${PLV_CCACHE}
    CACHE STRING "" FORCE)
endif()

# Parsing the standard library's headers is most of the time of compiling one of the project's
# files (in a sanitized debug build about 1.9 of 2.4 seconds); a target of several files parses
# them once into a precompiled header. Only standard headers go in: the platform's own headers
# must not reach the files that read the system's socket or SNMP headers instead.
# With GCC 12 an optimised build of such targets reports false -Warray-bounds and
# -Wstringop-overflow findings inside the standard strings, so the header is clang's only.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  option(PLV_PCH "Compile the most used standard headers once per target" ON)
else()
  option(PLV_PCH "Compile the most used standard headers once per target" OFF)
endif()
set(PLV_PCH_HEADERS <algorithm> <array> <atomic> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <list> <map> <memory> <mutex> <new> <optional> <set> <span> <string> <string_view>
  <utility> <vector>)
function(_plv_pch target)
  if(NOT PLV_PCH)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  list(LENGTH srcs n)
  if(n LESS 3)
    return()
  endif()
  set(headers)
  foreach(h ${PLV_PCH_HEADERS})
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without its time stamp the header's bytes depend only on its inputs, as ccache needs.
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endfunction()

function(_plv_folder_sources out)
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(room ${ARGN})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.c)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  list(FILTER srcs EXCLUDE REGEX "(_test|_fuzz|_bench|/main)\\.(cpp|c)$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(plv_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;PRIVATE_DEPS;SOURCES;ROOMS" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    _plv_folder_sources(srcs ${ARG_ROOMS})
  endif()
  if(NOT srcs)
    # A folder that so far holds only headers still gives a library that others can link.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${srcs})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME plv${name} CXX_VISIBILITY_PRESET default)
  else()
    add_library(${name} STATIC ${srcs})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(PLV_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  _plv_pch(${name})
endfunction()

# Compiling a test program's files one by one parses GoogleTest and the standard library in
# each of them and emits the same inline and template code again in every object; a unity
# group compiles several files as one, which halves the test programs' compile time. A file
# joins the group that the hash of its path names, out of a fixed number of groups, so a file
# added later never moves the others: two files can only clash (same name in an anonymous
# namespace, a macro) when one of them is new, and its author sees it. ALONE files are
# compiled by themselves: those that read the system's socket headers or Net-SNMP's, whose
# names the platform's own headers declare again.
function(_plv_unity_groups target)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  if(NOT PLV_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(src ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    get_filename_component(name ${abs} NAME)
    if(name IN_LIST ARG_ALONE OR src IN_LIST ARG_ALONE)
      set_source_files_properties(${abs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    string(MD5 hash ${rel})
    string(SUBSTRING ${hash} 0 6 hash)
    math(EXPR group "0x${hash} % ${PLV_UNITY_GROUPS}")
    set_source_files_properties(${abs} PROPERTIES UNITY_GROUP ${target}_${group})
  endforeach()
endfunction()

function(plv_test library)
  if(NOT PLV_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;ROOMS;ALONE" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    foreach(room ${ARG_ROOMS})
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*_test.cpp)
    endforeach()
    file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  endif()
  if(NOT srcs)
    return()
  endif()
  set(exe ${library}_test)
  add_executable(${exe} ${srcs})
  _plv_unity_groups(${exe} ${srcs} ALONE ${ARG_ALONE})
  _plv_pch(${exe})
  target_link_libraries(${exe} PRIVATE ${library} ${ARG_DEPS} plv_testing GTest::gmock)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Tests check an object's dynamic type as typeid(*pointer), a smart pointer among them,
    # whose operator* clang counts as a side effect inside typeid.
    target_compile_options(${exe} PRIVATE -Wno-potentially-evaluated-expression)
  endif()
  target_compile_definitions(${exe} PRIVATE
    PLV_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    PLV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT PLV_TEST_SHARDS)
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ENVIRONMENT "PLV_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
    return()
  endif()
  # The shard count comes from the test definitions in the sources; a stale count after new
  # tests only makes the shards larger, as every test still falls in one of them.
  set(cases 0)
  foreach(src ${srcs})
    file(STRINGS ${src} defs REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH defs n)
    math(EXPR cases "${cases} + ${n}")
  endforeach()
  math(EXPR shards "(${cases} + 11) / 12")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${exe}.shard${i} COMMAND ${exe} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${exe}.shard${i} PROPERTIES TIMEOUT 600 ENVIRONMENT
      "PLV_TEST_BINARY_DIR=${PROJECT_BINARY_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

function(plv_test_library target)
  if(NOT PLV_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE;NAME;DIRECTORY" "DEFINES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target}.dll)
  endif()
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY ${PROJECT_BINARY_DIR}/modules)
  endif()
  add_library(${target} SHARED ${ARG_SOURCE})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINES})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_NAME} SUFFIX ""
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY})
endfunction()

function(plv_program name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

function(plv_fuzz name)
  if(NOT PLV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "MAX_LEN" "DEPS;SOURCES;CORPUS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(ARG_MAX_LEN)
    target_compile_definitions(${name} PRIVATE PLV_FUZZ_MAX_LEN=${ARG_MAX_LEN})
  endif()
  add_dependencies(fuzz ${name})
  string(REPLACE ";" "," corpora "${ARG_CORPUS}")
  set_property(GLOBAL APPEND PROPERTY PLV_FUZZ_TARGETS "${name}|${corpora}")
endfunction()

function(plv_bench name)
  if(NOT PLV_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE PLV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

function(_plv_compile_resources output)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;INCLUDE_DIRS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "resources ${output}: no SOURCES")
  endif()
  set(srcs)
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND srcs ${abs})
  endforeach()
  set(includes)
  foreach(dir ${ARG_INCLUDE_DIRS})
    get_filename_component(abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND includes -I ${abs})
  endforeach()
  get_filename_component(outdir ${output} DIRECTORY)
  get_filename_component(outname ${output} NAME)
  string(MD5 key ${output})
  # The dependency file stays out of the output folder, which holds only libraries.
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/plvrc_deps/${outname}.${key}.d)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir} ${CMAKE_CURRENT_BINARY_DIR}/plvrc_deps
    COMMAND $<TARGET_FILE:plvrc> -o ${output} --depfile ${depfile} ${includes} ${srcs}
    DEPENDS plvrc ${srcs} ${ARG_DEPENDS}
    DEPFILE ${depfile}
    COMMENT "Compiling resources into ${output}"
    VERBATIM)
endfunction()

function(plv_resources target)
  cmake_parse_arguments(ARG "" "OUTPUT;DESTINATION" "SOURCES;DEPENDS;INCLUDE_DIRS" ${ARGN})
  if(NOT ARG_OUTPUT)
    message(FATAL_ERROR "plv_resources(${target}): OUTPUT is required")
  endif()
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION ${PROJECT_BINARY_DIR}/resources)
  endif()
  get_filename_component(dest ${ARG_DESTINATION} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(output ${dest}/${ARG_OUTPUT})
  get_property(outputs GLOBAL PROPERTY PLV_RESOURCE_OUTPUTS)
  if(output IN_LIST outputs)
    message(FATAL_ERROR "plv_resources(${target}): ${output} is already built by another target")
  endif()
  set_property(GLOBAL APPEND PROPERTY PLV_RESOURCE_OUTPUTS ${output})
  _plv_compile_resources(${output} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS} INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
  add_custom_target(${target} ALL DEPENDS ${output})
  set_target_properties(${target} PROPERTIES PLV_RESOURCE_FILE ${output})
endfunction()

function(plv_embed_resources target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;INCLUDE_DIRS" ${ARGN})
  if(NOT CMAKE_OBJCOPY)
    find_program(CMAKE_OBJCOPY objcopy REQUIRED)
  endif()
  set(image ${CMAKE_CURRENT_BINARY_DIR}/${target}.plvrsrc)
  _plv_compile_resources(${image} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS} INCLUDE_DIRS ${ARG_INCLUDE_DIRS})
  add_custom_target(${target}_embedded_resources DEPENDS ${image})
  add_dependencies(${target} ${target}_embedded_resources)
  # A changed image relinks the target, whose post-build step then embeds it again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${image})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --add-section .plvrsrc=${image} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

function(plv_find_test_interpreter)
  # A path kept from an earlier configuration that names no file is looked for again.
  if(PLV_GPCL6 AND EXISTS "${PLV_GPCL6}")
    return()
  endif()
  set(candidates "$ENV{PLV_GPCL6}" "${PROJECT_SOURCE_DIR}/../shared/tools/gpcl6")
  # A clone made elsewhere (a fresh clone in a temporary folder) still finds the tools beside
  # the local checkout it was cloned from.
  find_package(Git QUIET)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" config --get remote.origin.url
                    OUTPUT_VARIABLE origin OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    string(REGEX REPLACE "^file://" "" origin "${origin}")
    if(NOT failed AND IS_ABSOLUTE "${origin}" AND IS_DIRECTORY "${origin}")
      list(APPEND candidates "${origin}/../shared/tools/gpcl6")
    endif()
    # A worktree of the checkout finds them beside the checkout whose repository it shares.
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" rev-parse --path-format=absolute
                            --git-common-dir
                    OUTPUT_VARIABLE common OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND IS_ABSOLUTE "${common}" AND IS_DIRECTORY "${common}")
      list(APPEND candidates "${common}/../../shared/tools/gpcl6")
    endif()
  endif()
  set(found "")
  foreach(candidate IN LISTS candidates)
    if(candidate AND EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      get_filename_component(found "${candidate}" REALPATH)
      break()
    endif()
  endforeach()
  if(NOT found)
    find_program(found gpcl6)
  endif()
  if(NOT found)
    set(found "${PROJECT_SOURCE_DIR}/../shared/tools/gpcl6")
    message(WARNING "No page-stream interpreter gpcl6 was found (PLV_GPCL6): the tests that render jobs will fail")
  endif()
  set(PLV_GPCL6 "${found}" CACHE FILEPATH "The page-stream interpreter the tests render jobs with" FORCE)
endfunction()
