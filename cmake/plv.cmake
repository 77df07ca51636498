# One helper family for every target of the project.
#
#   plv_library(<name> [DEPS <public deps>...] [PRIVATE_DEPS <deps>...] [SOURCES <files>...])
#       A static library from every .cpp of the calling folder except tests, fuzz targets,
#       benchmarks and main.cpp (or from SOURCES when given). The repository root is on the
#       include path so that project headers are included by their path from the root.
#   plv_test(<library> [DEPS <deps>...] [SOURCES <files>...])
#       One GoogleTest program <library>_test from every *_test.cpp of the folder, linked with
#       the library and the test support (which gives every test a fresh machine root).
#   plv_program(<name> SOURCES <files>... [DEPS <deps>...])
#   plv_fuzz(<name> SOURCES <files>... [DEPS <deps>...] [CORPUS <dirs>...])
#   plv_bench(<name> SOURCES <files>... [DEPS <deps>...])

set(PLV_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

add_compile_options(${PLV_WARNINGS})
if(PLV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
if(PLV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PLV_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_program(PLV_CCACHE ccache)
if(PLV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${PLV_CCACHE} CACHE STRING "" FORCE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PLV_CCACHE} CACHE STRING "" FORCE)
endif()

function(_plv_folder_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "(_test|_fuzz|_bench|/main)\\.(cpp|c)$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(plv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    _plv_folder_sources(srcs)
  endif()
  if(NOT srcs)
    # A folder that so far holds only headers still gives a library that others can link.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(plv_test library)
  if(PLV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  set(exe ${library}_test)
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${library} ${ARG_DEPS} plv_testing GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    PLV_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    PLV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "PLV_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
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
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;CORPUS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz ${name})
  string(REPLACE ";" "," corpora "${ARG_CORPUS}")
  set_property(GLOBAL APPEND PROPERTY PLV_FUZZ_TARGETS "${name}|${corpora}")
endfunction()

function(plv_bench name)
  if(PLV_FUZZ OR NOT PLV_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE PLV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
