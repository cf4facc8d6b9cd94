# The program in window mode on the real content: the bot plays, and the window
# is written to PNG files at two game times. Skipped where no GL context can be
# made. SDL's offscreen driver needs no display; an existing display is used as is.
include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

fresh_dir("${WORK}")
longshot_run(run WINDOW SIZE 360x640 SHOTS 1 3 WHAT "longshot in window mode" TIMEOUT 120
             ARGS --data-dir "${WORK}/data" --bot perfect --seed 7 --max-seconds 4)
if(NOT run_skip)
  expect_match("${run_out}" "progression Start" "the game did not start a stage")
  # A window run says its controls once, before the game starts.
  string(REGEX MATCHALL "\\[info\\] longshot: controls: press the mouse button to raise the scope"
         controls "${run_err}")
  list(LENGTH controls times)
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "the window run said its controls ${times} times, not once:\n${run_err}")
  endif()
  message(STATUS "window run wrote frame-1.png and frame-3.png at 360x640")
endif()
