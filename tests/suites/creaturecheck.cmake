# creaturecheck over the hostile creature documents: files named refused_*
# must be refused (exit 1 after an ERROR line); every other one must load,
# run 300 live steps and save, and its save must be a fixed point of a
# further load and save.
if(TARGET creaturecheck)
  file(GLOB creature_fixtures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/creatures/*.json)
  foreach(fixture ${creature_fixtures})
    get_filename_component(fixture_name ${fixture} NAME_WE)
    add_test(NAME creaturecheck_${fixture_name}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:creaturecheck> -DFIXTURE=${fixture}
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/creaturecheck_${fixture_name}
              -P ${CMAKE_SOURCE_DIR}/tools/creaturecheck/run_fixture.cmake)
    set_tests_properties(creaturecheck_${fixture_name} PROPERTIES LABELS suite TIMEOUT 120)
  endforeach()
endif()
# The shipped creatures load without an ERROR line and swim in a dish; the
# drifter, a bare core, only drifts with the water.
if(TARGET creaturecheck)
  file(GLOB shipped_creatures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/creatures/*.json)
  foreach(creature ${shipped_creatures})
    get_filename_component(creature_name ${creature} NAME_WE)
    set(swims 5)
    if(creature_name STREQUAL "drifter")
      set(swims 0)
    endif()
    add_test(NAME creaturecheck_shipped_${creature_name}
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:creaturecheck> -DCREATURE=${creature} -DSWIMS=${swims}
              -P ${CMAKE_SOURCE_DIR}/tools/creaturecheck/run_shipped.cmake)
    set_tests_properties(creaturecheck_shipped_${creature_name} PROPERTIES LABELS suite TIMEOUT 120)
  endforeach()
endif()
