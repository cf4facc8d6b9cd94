# Boots the real start-up scene headless on an empty data folder, twice (the
# kit's managers live in it), then checks the stored settings the start-up
# sequence and the managers wrote, and that --dump-settings only looks: it
# changes nothing in the folder and fails when there is nothing to read.
include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

fresh_dir("${WORK}")
foreach(run first second)
  longshot_run(boot WHAT "the ${run} longshot --headless"
               ARGS --headless --data-dir "${WORK}" --max-seconds 2)
endforeach()
# Names and hashes of everything in a folder.
function(folder_state dir out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  list(SORT entries)
  set(state "")
  foreach(entry ${entries})
    if(IS_DIRECTORY "${dir}/${entry}")
      list(APPEND state "${entry}/")
    else()
      file(SHA256 "${dir}/${entry}" hash)
      list(APPEND state "${entry}=${hash}")
    endif()
  endforeach()
  set(${out} "${state}" PARENT_SCOPE)
endfunction()

folder_state("${WORK}" before)
longshot_settings("${WORK}" settings)
folder_state("${WORK}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "--dump-settings changed the data folder:\n  ${before}\nto\n  ${after}")
endif()
expect_setting("${WORK}" EndStage int "[0-9]+")
expect_setting("${WORK}" UseVibrate int 1)
# The access manager stamps the quit in a text that reads back in any locale.
expect_setting("${WORK}" LastAccess string
               "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]")
message(STATUS "start-up stored:\n${settings}")

# Nothing to read: a missing folder stays missing, a damaged file stays in place.
set(missing "${WORK}-missing")
file(REMOVE_RECURSE "${missing}")
execute_process(COMMAND "${LONGSHOT}" --dump-settings --data-dir "${missing}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "settings\\.sqlite3" OR EXISTS "${missing}")
  message(FATAL_ERROR "--dump-settings on a missing folder must exit 1 with a line on stderr and "
                      "make no folder; it exited with ${rc}\n${err}")
endif()
set(damaged "${WORK}-damaged")
file(REMOVE_RECURSE "${damaged}")
file(MAKE_DIRECTORY "${damaged}")
file(WRITE "${damaged}/settings.sqlite3" "not a database, not at all; long enough for a header")
folder_state("${damaged}" before)
execute_process(COMMAND "${LONGSHOT}" --dump-settings --data-dir "${damaged}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
folder_state("${damaged}" after)
if(NOT rc EQUAL 1 OR NOT err MATCHES "settings\\.sqlite3" OR NOT before STREQUAL after)
  message(FATAL_ERROR "--dump-settings on a damaged file must exit 1 with a line on stderr and "
                      "leave the folder as it was; it exited with ${rc}, the folder went from\n"
                      "  ${before}\nto\n  ${after}\n${err}")
endif()
file(REMOVE_RECURSE "${missing}" "${damaged}")
