# The template game played by the built-in bot, headless: three levels won in a
# row from an empty data folder leave "LevelNum" at 4.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

fresh_dir("${WORK}")
longshot_run(run ARGS --game template --headless --bot perfect --seed 7 --data-dir "${WORK}"
                      --stages 3 --max-seconds 120)
string(REGEX MATCHALL "longshot: (won|lost) [^\n]*" lines "${run_err}")
set(expected "longshot: won Level1" "longshot: won Level2"
             "longshot: won Level3")
if(NOT lines STREQUAL expected)
  message(FATAL_ERROR "the bot played\n  ${lines}\ninstead of\n  ${expected}\n${run_err}")
endif()
expect_setting("${WORK}" LevelNum int 4)
