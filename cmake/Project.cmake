# Helpers shared by every folder's CMakeLists.

# MJ_LAYERS: the library folders, lowest layer first, from cmake/layers.txt.
# MJ_FOLDERS: their top-level folders in the same order, for tests/, bench/
# and fuzz/, which keep one folder per top-level source folder.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/layers.txt mj_layer_lines REGEX "^[a-z]")
set(MJ_LAYERS)
set(MJ_FOLDERS)
foreach(line ${mj_layer_lines})
  string(REGEX MATCH "^[^ \t]+" layer "${line}")
  string(REGEX MATCH "^[^/]+" folder "${layer}")
  list(APPEND MJ_LAYERS ${layer})
  list(APPEND MJ_FOLDERS ${folder})
endforeach()
list(REMOVE_DUPLICATES MJ_FOLDERS)

# mj_add_layers(): adds every layer folder that exists, in order. A platform
# sub-folder without a CMakeLists.txt of its own becomes a library linking
# every platform layer before it; `platform` links them all, for the tests
# and benchmarks of the platform itself.
function(mj_add_layers)
  set(platform_layers)
  foreach(layer ${MJ_LAYERS})
    string(REPLACE "/" "_" target ${layer})
    file(GLOB layer_srcs ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${layer}/CMakeLists.txt)
      add_subdirectory(${layer})
    elseif(layer MATCHES "^platform/" AND layer_srcs)
      mj_library(${target} DIRS ${layer} LIBS Threads::Threads ${platform_layers})
    elseif(layer_srcs AND layer MATCHES "/")
      message(FATAL_ERROR "${layer} holds sources but no CMakeLists.txt saying what it links")
    endif()
    if(layer MATCHES "^platform/" AND TARGET ${target})
      list(APPEND platform_layers ${target})
    endif()
  endforeach()
  add_library(platform INTERFACE)
  target_link_libraries(platform INTERFACE ${platform_layers})
  mj_check_public_headers()
endfunction()

# mj_check_public_headers(): a folder's public header (engine/engine.h,
# mjtable/scene/scene.h: the folder's own name) must compile on its own, so
# the build compiles each in a file of its own that includes nothing else.
function(mj_check_public_headers)
  foreach(layer ${MJ_LAYERS})
    string(REPLACE "/" "_" target ${layer})
    get_filename_component(leaf ${layer} NAME)
    set(header ${layer}/${leaf}.h)
    if(TARGET ${target} AND EXISTS ${CMAKE_SOURCE_DIR}/${header})
      set(check ${CMAKE_BINARY_DIR}/header_check/${target}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${header}\"\n")
      add_library(${target}_header_check OBJECT ${check})
      target_link_libraries(${target}_header_check PRIVATE ${target})
    endif()
  endforeach()
endfunction()

# mj_library(name [DIRS sub...] [LIBS lib...])
# One static library made of every .cpp under the folder (or the listed
# sub-folders), with the project root as include root. Sub-folders that are
# layers of their own (framework/uikit in framework) are left to their own
# target.
function(mj_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(dirs)
  if(ARG_DIRS)
    foreach(d ${ARG_DIRS})
      list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${d})
    endforeach()
  else()
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(dir ${dirs})
    file(GLOB_RECURSE dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(layer ${MJ_LAYERS})
      set(nested ${CMAKE_SOURCE_DIR}/${layer}/)
      string(FIND "${nested}" "${dir}/" at)
      if(at EQUAL 0 AND NOT nested STREQUAL "${dir}/")
        foreach(src ${dir_srcs})
          string(FIND "${src}" "${nested}" in_nested)
          if(in_nested EQUAL 0)
            list(REMOVE_ITEM dir_srcs ${src})
          endif()
        endforeach()
      endif()
    endforeach()
    list(APPEND srcs ${dir_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# mj_test(name SOURCES... LIBS...): a GoogleTest program registered with
# ctest; in a threaded folder (MJ_TEST_THREADED, see tests/CMakeLists.txt)
# labelled `threads` and part of the target `threaded_tests`.
function(mj_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE MJ_SOURCE_TREE="${CMAKE_SOURCE_DIR}")
  # No TIMEOUT property: it would override `ctest --timeout` (the default
  # time-out is set in tests/CMakeLists.txt).
  set(labels)
  if(MJ_TEST_THREADED)
    set(labels threads)
    set_property(GLOBAL APPEND PROPERTY MJ_THREADED_TESTS ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${labels}")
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

# mj_program_resources(target): copies the program's resource files (res/)
# beside the program after each build, where the program looks for them
# at start.
function(mj_program_resources target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/res $<TARGET_FILE_DIR:${target}>/res
    COMMENT "Resources beside ${target}")
endfunction()
