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

if(NOT run_skip)
  # Quitting through the dialog in a window: the settings are flushed (the run's last line
  # before the window goes) and the window closes at once, before the game is torn down.
  longshot_run(quit WINDOW SIZE 360x640 WHAT "the quit in a window" TIMEOUT 120
               ARGS --data-dir "${WORK}/data" --max-seconds 60 --script 3=back,4=OK)
  string(FIND "${quit_err}" "longshot: stopped after" stopped)
  string(FIND "${quit_err}" "longshot: the window is closed" closed)
  if(stopped LESS 0 OR closed LESS stopped)
    message(FATAL_ERROR "the window did not close after the settings were flushed:\n${quit_err}")
  endif()
  if(NOT quit_err MATCHES "stopped after ([0-9]+) frames" OR CMAKE_MATCH_1 GREATER 400)
    message(FATAL_ERROR "the program ran on after \"yes\":\n${quit_err}")
  endif()
  longshot_settings("${WORK}/data" settings)
  expect_match("${settings}" "LastAccess\tstring\t[0-9-]+T[0-9:]+\n" "the quit moment was not stored")
endif()
