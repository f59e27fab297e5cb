# Helpers shared by every folder's CMakeLists.

# mj_library(name [DIRS sub...] [LIBS lib...] [PKG pkg-config-module...])
# One static library made of every .cpp under the folder (or the listed
# sub-folders), with the project root as include root.
function(mj_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(globs)
  if(ARG_DIRS)
    foreach(d ${ARG_DIRS})
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    endforeach()
  else()
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${globs})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# mj_test(name SOURCES... LIBS...): a GoogleTest program registered with ctest.
function(mj_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endfunction()

# mj_test_folder(prefix LIBS...): one test program per sub-folder of the
# current tests folder (and one for .cpp files lying directly in it).
function(mj_test_folder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB top CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(top)
    mj_test(test_${prefix} SOURCES ${top} LIBS ${ARG_LIBS})
  endif()
  file(GLOB subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(sub ${subs})
    if(IS_DIRECTORY ${sub})
      get_filename_component(leaf ${sub} NAME)
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${sub}/*.cpp)
      if(srcs)
        mj_test(test_${prefix}_${leaf} SOURCES ${srcs} LIBS ${ARG_LIBS})
      endif()
    endif()
  endforeach()
endfunction()

# mj_bench(name SOURCES... LIBS...): a Google Benchmark program.
function(mj_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# mj_fuzz(name SOURCES... LIBS...): a libFuzzer target (fuzz build only).
function(mj_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY MJ_FUZZ_TARGETS ${name})
endfunction()

# mj_bench_folder(prefix LIBS...): one benchmark program per .cpp file of the
# current bench folder, named bench_<prefix>_<file>.
function(mj_bench_folder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    mj_bench(bench_${prefix}_${stem} SOURCES ${src} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# mj_fuzz_folder(prefix LIBS...): one libFuzzer target per .cpp file of the
# current fuzz folder, named fuzz_<prefix>_<file>.
function(mj_fuzz_folder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(stem ${src} NAME_WE)
    mj_fuzz(fuzz_${prefix}_${stem} SOURCES ${src} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
