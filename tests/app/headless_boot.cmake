# Boots the real start-up scene headless on an empty data folder, then checks
# the stored settings the start-up sequence wrote.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${LONGSHOT}" --headless --data-dir "${WORK}" --max-seconds 2
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "longshot --headless exited with ${rc}\n${out}\n${err}")
endif()
if(err MATCHES "\\[error\\]")
  message(FATAL_ERROR "the start-up logged errors:\n${err}")
endif()
execute_process(COMMAND "${LONGSHOT}" --dump-settings --data-dir "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE settings)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--dump-settings exited with ${rc}")
endif()
if(NOT settings MATCHES "EndStage\tint\t[0-9]+\n")
  message(FATAL_ERROR "EndStage was not stored:\n${settings}")
endif()
if(NOT settings MATCHES "UseVibrate\tint\t1\n")
  message(FATAL_ERROR "UseVibrate was not stored:\n${settings}")
endif()
message(STATUS "start-up stored:\n${settings}")
