# The manuals' committed pages are what patternbook draws now, and the
# tutorials name the parts as their manuals do.
if(TARGET patternbook)
  add_test(NAME patternbook_pages
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/patternbook_pages.sh $<TARGET_FILE:patternbook> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(patternbook_pages PROPERTIES LABELS suite TIMEOUT 120)
  add_test(NAME tutorial_words
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tutorial_words.sh $<TARGET_FILE:patternbook> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(tutorial_words PROPERTIES LABELS suite TIMEOUT 120)
endif()
