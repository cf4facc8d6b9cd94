# The real program on the real content, played by the built-in bot, headless.
# -DCASE=perfect  three stages from an empty data folder, then a second run that resumes
# -DCASE=miss     a lost stage is restarted and starts again
# -DCASE=seed     the same seed twice gives the same analytics.jsonl; mixed play taps every button
# -DCASE=all      the tutorial and every stage won within their bullets, each with three stars
# Without the stage scenes the test reports "SKIP" (the test's skip expression).
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${CONTENT}/scenes/Stage01.scene.json")
  message("SKIP: ${CONTENT}/scenes/Stage01.scene.json does not exist yet")
  return()
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")

# Runs longshot headless with the arguments; fills <prefix>_lines with its progression lines.
function(run_longshot prefix)
  longshot_run(run ARGS --headless ${ARGN})
  string(REGEX MATCHALL "progression [A-Za-z]+ [^\n]*" lines "${run_out}")
  set(${prefix}_lines "${lines}" PARENT_SCOPE)
  set(${prefix}_err "${run_err}" PARENT_SCOPE)
endfunction()

if(CASE STREQUAL "perfect")
  set(dir "${WORK}/perfect")
  fresh_dir("${dir}")
  run_longshot(first --data-dir "${dir}" --bot perfect --stages 3 --max-seconds 600)
  set(expected
      "progression Start Stage 1" "progression Complete Stage 0"
      "progression Start Stage 1" "progression Complete Stage 1"
      "progression Start Stage 2" "progression Complete Stage 2"
      "progression Start Stage 3")
  if(NOT first_lines STREQUAL expected)
    message(FATAL_ERROR "perfect play printed\n  ${first_lines}\ninstead of\n  ${expected}\n${first_err}")
  endif()
  expect_setting("${dir}" Tutorial int 1)
  expect_setting("${dir}" StageIndex int 2)
  # The stored progress carries over to the next run.
  run_longshot(second --data-dir "${dir}" --bot perfect --stages 1 --max-seconds 600)
  list(GET second_lines 0 start)
  if(NOT start STREQUAL "progression Start Stage 3")
    message(FATAL_ERROR "the second run began with \"${start}\":\n  ${second_lines}")
  endif()
  if(NOT "progression Complete Stage 3" IN_LIST second_lines)
    message(FATAL_ERROR "the second run did not complete stage 3:\n  ${second_lines}")
  endif()
  expect_setting("${dir}" StageIndex int 3)

elseif(CASE STREQUAL "miss")
  set(dir "${WORK}/miss")
  fresh_dir("${dir}")
  # The tutorial cannot be lost, so it is played first.
  run_longshot(tutorial --data-dir "${dir}" --bot perfect --stages 1 --max-seconds 600)
  run_longshot(miss --data-dir "${dir}" --bot miss --seed 1 --max-seconds 60)
  list(FIND miss_lines "progression Fail Stage 1" fail)
  if(fail LESS 0)
    message(FATAL_ERROR "missing every shot printed no Fail:\n  ${miss_lines}")
  endif()
  # After the loss the bot taps Restart and the same stage starts again.
  list(SUBLIST miss_lines ${fail} -1 after)
  if(NOT "progression Start Stage 1" IN_LIST after)
    message(FATAL_ERROR "the stage did not start again after the loss:\n  ${miss_lines}")
  endif()
  if(miss_lines MATCHES "Complete")
    message(FATAL_ERROR "a run that misses every shot completed a stage:\n  ${miss_lines}")
  endif()
  if(NOT miss_err MATCHES "tapped restart [1-9]")
    message(FATAL_ERROR "the bot never tapped restart:\n${miss_err}")
  endif()

elseif(CASE STREQUAL "seed")
  foreach(i 1 2)
    fresh_dir("${WORK}/seed${i}")
    run_longshot(run${i} --data-dir "${WORK}/seed${i}" --bot mixed:0.5 --seed 11
                 --max-seconds 120)
    file(READ "${WORK}/seed${i}/analytics.jsonl" log${i})
  endforeach()
  if(NOT log1 STREQUAL log2)
    message(FATAL_ERROR "the same seed gave two logs:\n${log1}\n---\n${log2}")
  endif()
  # Both kinds of shot happened, so the seed really steered the choices.
  if(NOT log1 MATCHES "\"Complete\"" OR NOT log1 MATCHES "\"Fail\"")
    message(FATAL_ERROR "mixed play should both complete and fail stages:\n${log1}")
  endif()
  # Hitting half the time, some stage runs out of bullets and is restarted.
  if(NOT run1_err MATCHES "tapped restart [1-9]")
    message(FATAL_ERROR "mixed:0.5 lost no stage:\n${run1_err}")
  endif()
  # Mixed play uses the other buttons too: the hint, the settings (each visit flips the
  # vibration switch and saves it, so an odd number of visits leaves it stored off) and NEXT.
  if(NOT run1_err MATCHES "hint [1-9][0-9]* times, settings ([1-9][0-9]*) times, next [1-9][0-9]* times")
    message(FATAL_ERROR "mixed play did not tap hint, settings and next:\n${run1_err}")
  endif()
  math(EXPR off "${CMAKE_MATCH_1} % 2")
  expect_setting("${WORK}/seed1" NotVibration int ${off})
  # Missing half its shots, mixed play earns fewer than three stars a won stage.
  if(NOT run1_err MATCHES "won ([0-9]+) stages with ([0-9]+) stars")
    message(FATAL_ERROR "mixed play printed no stars:\n${run1_err}")
  endif()
  math(EXPR most "${CMAKE_MATCH_1} * 3")
  if(CMAKE_MATCH_1 EQUAL 0 OR NOT CMAKE_MATCH_2 LESS most)
    message(FATAL_ERROR "mixed:0.5 earned ${CMAKE_MATCH_2} stars over ${CMAKE_MATCH_1} stages:\n${run1_err}")
  endif()

elseif(CASE STREQUAL "all")
  set(dir "${WORK}/all")
  fresh_dir("${dir}")
  file(READ "${CONTENT}/build.json" build)
  string(REGEX MATCHALL "\"Stage[0-9]+\"" stages "${build}")
  list(LENGTH stages count)
  math(EXPR total "${count} + 1")
  run_longshot(all --data-dir "${dir}" --bot perfect --stages ${total} --max-seconds 3600)
  if(all_lines MATCHES "Fail")
    message(FATAL_ERROR "perfect play lost a shot or a stage:\n  ${all_lines}")
  endif()
  if(NOT "progression Complete Stage ${count}" IN_LIST all_lines)
    message(FATAL_ERROR "perfect play did not complete all ${count} stages:\n  ${all_lines}")
  endif()
  # One shot a target: no shot went into cover or scenery either.
  math(EXPR shots "${total} * 5")
  if(NOT all_err MATCHES "fired ${shots} shots")
    message(FATAL_ERROR "perfect play needed other than ${shots} shots:\n${all_err}")
  endif()
  # No miss and a headshot a target: three stars on every stage, the tutorial too.
  math(EXPR stars "${total} * 3")
  if(NOT all_err MATCHES "won ${total} stages with ${stars} stars")
    message(FATAL_ERROR "perfect play did not earn three stars on every stage:\n${all_err}")
  endif()

else()
  message(FATAL_ERROR "unknown CASE \"${CASE}\"")
endif()
