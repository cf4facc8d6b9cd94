# The template game carries the kit's root: after the logo the back key opens the
# kit's quit dialog (no code of the game's own asks for it), a second press closes
# it, a third opens it again, and its "yes" ends the program with exit status 0.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

fresh_dir("${WORK}")
longshot_run(quit WHAT "the template game's quit run"
             ARGS --game template --headless --data-dir "${WORK}" --max-seconds 60
                  --script 3=back,4=back,5=back,6=OK)
expect_quit_through_dialog("${quit_err}" "GameManager: the back key opens the quit dialog")
message(STATUS "the template game quit through the kit's dialog")
