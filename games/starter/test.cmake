# The starter game's test (CTest runs it as game.starter): its bot wins two rounds headless,
# and the run ends with exit status 0.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${LONGSHOT}" --game starter --headless --data-dir "${WORK}"
                        --bot perfect --stages 2 --max-seconds 60
                RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run failed (${status}):\n${err}")
endif()
if(NOT err MATCHES "starter: won round 2")
  message(FATAL_ERROR "the bot did not win two rounds:\n${err}")
endif()
message(STATUS "the starter bot won two rounds")
