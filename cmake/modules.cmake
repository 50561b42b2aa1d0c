# How every folder of the project is built. One line registers a folder:
#
#   scrivet_module(NAME DIR [QT] [DEPS ...] [TEST_DEPS ...])
#       a library folder (setup/runtime, setup/installer, ...): the static library NAME from the
#       .cpp files in DIR and, when DIR holds *_test.cpp files, the test program NAME_tests,
#       registered with CTest. Tests link GoogleTest's main unless DIR has a test_main.cpp of its
#       own (a test_support.cpp beside it is linked into the tests only). QT marks a window layer:
#       moc runs on it, its tests run on the offscreen platform, and without the Qt build
#       (SCRIVET_BUILD_GUI OFF) the folder is left out.
#
#   scrivet_program(NAME DIR [DEPS ...] [QT_DEPS ...])
#       a program from the .cpp files in DIR; QT_DEPS are linked in the Qt build only.
#
#   scrivet_e2e(NAME DIR [PROGRAMS ...] [DEPS ...])
#       end-to-end tests from the .cpp files in DIR that start the built PROGRAMS: the test
#       program NAME_tests, which finds them in SCRIVET_BIN_DIR.
#
# File names choose the platform and the window layer: *_posix.cpp is compiled on POSIX systems
# only, *_windows.cpp on Windows only; *_qt.cpp only in the Qt build and *_headless.cpp, its
# stand-in, only without it. So a folder never needs #ifdef to pick an implementation.

# The .cpp files of `dir` for this build, in `out_var`.
function(scrivet_sources out_var dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT UNIX)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  endif()
  if(NOT WIN32)
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  if(SCRIVET_BUILD_GUI)
    list(FILTER sources EXCLUDE REGEX "_headless\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_qt\\.cpp$")
  endif()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

function(scrivet_module name dir)
  cmake_parse_arguments(M "QT" "" "DEPS;TEST_DEPS" ${ARGN})
  if(M_QT AND NOT SCRIVET_BUILD_GUI)
    return()
  endif()
  scrivet_sources(all_sources ${dir})
  set(test_sources ${all_sources})
  list(FILTER test_sources INCLUDE REGEX "_test\\.cpp$")
  set(lib_sources ${all_sources})
  list(FILTER lib_sources EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER lib_sources EXCLUDE REGEX "/test_main\\.cpp$")
  list(FILTER lib_sources EXCLUDE REGEX "/test_support\\.cpp$")

  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    if(M_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()

  if(SCRIVET_BUILD_TESTS AND test_sources)
    set(extra)
    if(EXISTS ${dir}/test_main.cpp)
      list(APPEND extra ${dir}/test_main.cpp)
      set(gtest_main_lib GTest::gtest)
    else()
      set(gtest_main_lib GTest::gtest_main)
    endif()
    if(EXISTS ${dir}/test_support.cpp)
      list(APPEND extra ${dir}/test_support.cpp)
    endif()
    add_executable(${name}_tests ${test_sources} ${extra})
    target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_DEPS} GTest::gmock ${gtest_main_lib})
    target_compile_definitions(${name}_tests PRIVATE
      SCRIVET_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      SCRIVET_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    set(test_environment)
    if(M_QT)
      set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
      set(test_environment "QT_QPA_PLATFORM=offscreen")
    endif()
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${test_environment}")
  endif()
endfunction()

function(scrivet_program name dir)
  cmake_parse_arguments(P "" "" "DEPS;QT_DEPS" ${ARGN})
  scrivet_sources(sources ${dir})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${P_DEPS})
  if(SCRIVET_BUILD_GUI)
    target_link_libraries(${name} PRIVATE ${P_QT_DEPS})
  endif()
  target_compile_definitions(${name} PRIVATE SCRIVET_VERSION="${PROJECT_VERSION}")
endfunction()

function(scrivet_e2e name dir)
  cmake_parse_arguments(E "" "" "PROGRAMS;DEPS" ${ARGN})
  if(NOT SCRIVET_BUILD_TESTS)
    return()
  endif()
  scrivet_sources(sources ${dir})
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${E_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    SCRIVET_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    SCRIVET_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(E_PROGRAMS)
    add_dependencies(${name}_tests ${E_PROGRAMS})
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST)
endfunction()
