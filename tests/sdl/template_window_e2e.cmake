# The template game in window mode: the kit's logo, then the bot plays its first
# level, and the logo, the play and the win views are written to PNG files. Skipped where no GL context can be
# made. SDL's offscreen driver needs no display; an existing display is used as is.
include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

fresh_dir("${WORK}")
longshot_run(run WINDOW SIZE 360x640 SHOTS 0.5 4.2 5.6 TIMEOUT 120
             WHAT "longshot --game template in window mode"
             ARGS --game template --data-dir "${WORK}/data" --bot perfect --seed 7 --max-seconds 6)
if(NOT run_skip)
  expect_match("${run_err}" "longshot: won Level1"
               "the bot did not win the first level in the window")
  message(STATUS "the template game's window run won its first level and wrote three frames")
endif()
