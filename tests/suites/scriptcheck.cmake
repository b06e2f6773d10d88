# The shipped scripts pass the script check; broken levels and limbs fail it.
if(TARGET scriptcheck)
  add_test(NAME scriptcheck_data COMMAND scriptcheck ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(scriptcheck_data PROPERTIES LABELS suite TIMEOUT 120)
  add_test(NAME scriptcheck_levels
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scriptcheck_levels.sh $<TARGET_FILE:scriptcheck> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(scriptcheck_levels PROPERTIES LABELS suite TIMEOUT 120)
  add_test(NAME scriptcheck_limbs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scriptcheck_limbs.sh $<TARGET_FILE:scriptcheck> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(scriptcheck_limbs PROPERTIES LABELS suite TIMEOUT 120)
endif()
