# The real program, headless: the back key at the main view opens the quit
# dialog, a second press closes it, a third opens it again, and its "yes",
# tapped with the mouse, ends the program with exit status 0 long before its
# time limit, with every stored setting as it was (the quit moment restamped).
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

fresh_dir("${WORK}")

function(dump out)
  longshot_settings("${WORK}" settings)
  # The quit moment is stamped on every run; everything else must stay.
  string(REGEX REPLACE "LastAccess\tstring\t[^\n]*\n" "" kept "${settings}")
  set(${out} "${kept}" PARENT_SCOPE)
  set(${out}_all "${settings}" PARENT_SCOPE)
endfunction()

# Something worth keeping: the tutorial played, the first stage under way.
longshot_run(first WHAT "the first run"
             ARGS --headless --data-dir "${WORK}" --bot perfect --stages 1 --max-seconds 600)
dump(before)
if(NOT before MATCHES "Tutorial\tint\t1\n")
  message(FATAL_ERROR "the tutorial was not stored:\n${before}")
endif()

longshot_run(quit WHAT "the quit run"
             ARGS --headless --data-dir "${WORK}" --max-seconds 60
                  --script 3=back,4=back,5=back,6=OK)
expect_quit_through_dialog("${quit_err}" "opens the quit dialog")

dump(after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the quit changed the stored settings:\n${before}\n---\n${after}")
endif()
if(NOT after_all MATCHES "LastAccess\tstring\t[0-9-]+T[0-9:]+\n")
  message(FATAL_ERROR "the quit moment was not stored:\n${after_all}")
endif()
message(STATUS "quit through the dialog; the settings kept:\n${after_all}")
