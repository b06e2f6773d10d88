# The script conformance suite: each tests/script_conformance/NAME.mc runs
# through dazuv and its output must equal NAME.out. The command names the
# target by generator expression, resolved once every target exists, so the
# suite is registered whatever order the folders are added in (and a missing
# dazuv fails the configuration instead of dropping the suite).
file(GLOB dazuv_cases CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/script_conformance/*.mc)
foreach(case ${dazuv_cases})
  get_filename_component(case_name ${case} NAME_WE)
  add_test(NAME dazuv_${case_name}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/script_conformance/run_case.sh $<TARGET_FILE:dazuv> ${case})
  set_tests_properties(dazuv_${case_name} PROPERTIES LABELS suite TIMEOUT 60)
endforeach()
# With the plain interpreter built too, the suite runs through it and a fixed
# corpus of scripts must give the same output both ways.
if(DENDRELL_SCRIPT_PLAIN)
  add_test(NAME dazuv_fast_paths_agree
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/script_conformance/compare_fast_paths.sh
            $<TARGET_FILE:dazuv> $<TARGET_FILE:dazuv_plain>)
  set_tests_properties(dazuv_fast_paths_agree PROPERTIES LABELS suite TIMEOUT 600)
endif()
