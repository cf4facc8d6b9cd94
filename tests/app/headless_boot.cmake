# Boots the real start-up scene headless on an empty data folder, twice (the
# kit's managers live in it), then checks the stored settings the start-up
# sequence and the managers wrote.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(run first second)
  execute_process(COMMAND "${LONGSHOT}" --headless --data-dir "${WORK}" --max-seconds 2
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${run} longshot --headless exited with ${rc}\n${out}\n${err}")
  endif()
  if(err MATCHES "\\[error\\]")
    message(FATAL_ERROR "the ${run} start-up logged errors:\n${err}")
  endif()
endforeach()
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
# The access manager stamps the quit in a text that reads back in any locale.
if(NOT settings MATCHES "LastAccess\tstring\t[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\n")
  message(FATAL_ERROR "LastAccess was not stored:\n${settings}")
endif()
message(STATUS "start-up stored:\n${settings}")
