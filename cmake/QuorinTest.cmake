# quorin_add_test(<file>_test.cpp LIBS <targets...> [QT] [LABELS <labels...>] [TIMEOUT <s>])
#
# Registers one GoogleTest file as one CTest test named after the file. With QT the test
# gets a main() that creates a QGuiApplication on the offscreen platform, so QML screens
# load without a display. Tests find their fixtures through QUORIN_TEST_DATA.
function(quorin_add_test file)
  cmake_parse_arguments(T "QT" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  get_filename_component(name ${file} NAME_WE)
  add_executable(${name} ${file})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quorin_warnings GTest::gtest GTest::gmock Threads::Threads)
  if(T_QT)
    target_link_libraries(${name} PRIVATE quorin_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE QUORIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                             QUORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             QUORIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}"
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORIN_TEST=1")
endfunction()
