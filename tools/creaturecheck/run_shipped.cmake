# One shipped creature: -DTOOL, -DCREATURE, -DSWIMS (the distance its core
# must cover in ten live seconds). It loads, lives and saves without an
# ERROR line.
execute_process(COMMAND ${TOOL} ${CREATURE} --steps 600 --swims ${SWIMS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "^\\[" OR err MATCHES "ERROR")
  message(FATAL_ERROR "expected a swimming creature saved without an ERROR line, got exit ${rc}:\n${err}")
endif()
