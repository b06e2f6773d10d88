# The shipped scripts pass the script check.
if(TARGET scriptcheck)
  add_test(NAME scriptcheck_data COMMAND scriptcheck ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(scriptcheck_data PROPERTIES LABELS suite TIMEOUT 120)
endif()
