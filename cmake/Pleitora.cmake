# Helpers to declare the project's tests with one line each.
#
# pleitora_test(<name> SOURCES ... LIBS ... [QT] [TIMEOUT s] [LABELS ...])
#   QT: a Qt Test program (windows, offscreen); otherwise a GoogleTest program.
#   Every test runs with its own scratch folder and Firebird lock folder (tests/support/).
function(pleitora_test name)
  cmake_parse_arguments(T "QT" "TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} pleitora_testsupport Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} pleitora_gtest_main pleitora_testsupport GTest::gtest GTest::gmock)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLEITORA_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;PLEITORA_SOURCE=${CMAKE_SOURCE_DIR}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
endfunction()
