# The template game played by the built-in bot, headless: three levels won in a
# row from an empty data folder leave "LevelNum" at 4.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${LONGSHOT}" --game template --headless --bot perfect --seed 7
                        --data-dir "${WORK}" --stages 3 --max-seconds 120
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "longshot exited with ${rc}\n${out}\n${err}")
endif()
if(err MATCHES "\\[error\\]")
  message(FATAL_ERROR "longshot logged errors:\n${err}")
endif()
string(REGEX MATCHALL "longshot: (won|lost) [^\n]*" lines "${err}")
set(expected "longshot: won Level1" "longshot: won Level2"
             "longshot: won Level3")
if(NOT lines STREQUAL expected)
  message(FATAL_ERROR "the bot played\n  ${lines}\ninstead of\n  ${expected}\n${err}")
endif()
execute_process(COMMAND "${LONGSHOT}" --dump-settings --data-dir "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE settings)
if(NOT settings MATCHES "(^|\n)LevelNum\tint\t4\n")
  message(FATAL_ERROR "expected LevelNum int 4 in the settings:\n${settings}")
endif()
