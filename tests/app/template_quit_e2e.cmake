# The template game carries the kit's root: after the logo the back key opens the
# kit's quit dialog (no code of the game's own asks for it), a second press closes
# it, a third opens it again, and its "yes" ends the program with exit status 0.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

fresh_dir("${WORK}")
longshot_run(quit WHAT "the template game's quit run"
             ARGS --game template --headless --data-dir "${WORK}" --max-seconds 60
                  --script 3=back,4=back,5=back,6=OK)
set(err "${quit_err}")
if(err MATCHES "\\[warning\\] script")
  message(FATAL_ERROR "the quit run went wrong:\n${err}")
endif()
string(REGEX MATCHALL "GameManager: the back key opens the quit dialog" opened "${err}")
list(LENGTH opened count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the back key should have opened the quit dialog twice, not ${count} times:\n${err}")
endif()
if(NOT err MATCHES "stopped after ([0-9]+) frames")
  message(FATAL_ERROR "no end of run in the log:\n${err}")
endif()
if(CMAKE_MATCH_1 GREATER 400)
  message(FATAL_ERROR "the program ran on after \"yes\" (${CMAKE_MATCH_1} frames):\n${err}")
endif()
message(STATUS "the template game quit through the kit's dialog")
