# Every level the world map reaches is won by its example creature; the
# tool's own cases run on levels made for them.
if(TARGET levelcheck)
  add_test(NAME levelcheck_data COMMAND levelcheck ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(levelcheck_data PROPERTIES LABELS suite TIMEOUT 300)
  add_test(NAME levelcheck_cases
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/levelcheck_cases.sh $<TARGET_FILE:levelcheck> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(levelcheck_cases PROPERTIES LABELS suite TIMEOUT 300)
  add_test(NAME levelcheck_first_dive_fins
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/first_dive_fins.sh $<TARGET_FILE:levelcheck> ${CMAKE_SOURCE_DIR}/data
            ${CMAKE_SOURCE_DIR}/tests/fixtures/creatures/fin_pacemaker.json)
  set_tests_properties(levelcheck_first_dive_fins PROPERTIES LABELS suite TIMEOUT 300)
endif()
