# scrivet_module(NAME DIR [QT] [DEPS ...])
#
# Builds the static library NAME from the .cpp files in DIR (tests excluded) and, when DIR holds
# files named *_test.cpp, the test program NAME_tests from them, registered with CTest. Tests link
# GoogleTest's main unless DIR has a test_main.cpp of its own. QT turns on moc for the folder.
function(scrivet_module name dir)
  cmake_parse_arguments(M "QT" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(lib_sources ${all_sources})
  if(test_sources)
    list(REMOVE_ITEM lib_sources ${test_sources})
  endif()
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
    if(M_QT)
      set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
    endif()
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
