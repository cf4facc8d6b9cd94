# The installed tree is relocatable: installed into a temporary prefix and moved elsewhere,
# it plays a stage on its own content, and its programs and module name no folder of the
# source or build tree. (BUILD, SOURCE, WORK.)
include("${CMAKE_CURRENT_LIST_DIR}/../support/longshot_run.cmake")
fresh_dir("${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${WORK}/prefix" --strip
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install exited with ${rc}\n${out}\n${err}")
endif()
file(RENAME "${WORK}/prefix" "${WORK}/moved")
set(tree "${WORK}/moved")
set(binaries bin/longshot bin/longshot-window lib/longshot/libengine_video_ffmpeg.so)
foreach(file ${binaries} share/longshot/content/build.json share/longshot/content/layers.json)
  if(NOT EXISTS "${tree}/${file}")
    message(FATAL_ERROR "the installed tree has no ${file}")
  endif()
endforeach()
# TEXT with every character that means something in a regular expression escaped.
function(regex_quote text out)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" quoted "${text}")
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()
regex_quote("${SOURCE}" sourcePattern)
foreach(file ${binaries})
  file(STRINGS "${tree}/${file}" named REGEX "${sourcePattern}")
  if(named)
    message(FATAL_ERROR "${file} names the tree it was built from:\n${named}")
  endif()
endforeach()

# The moved tree's program, on no content but its own.
set(LONGSHOT "${tree}/bin/longshot")
longshot_run(play TIMEOUT 150
             ARGS --headless --bot perfect --seed 7 --stages 1 --data-dir "${WORK}/data")
expect_match("${play_out}" "progression Complete" "the moved tree's bot run completed no stage")
regex_quote("${tree}" treePattern)
expect_match("${play_err}" "reads its content from ${treePattern}/share/longshot/content"
             "the moved tree's bot run read content elsewhere")
# The template game, from the same tree.
longshot_run(level TIMEOUT 150
             ARGS --headless --game template --bot perfect --stages 1 --data-dir "${WORK}/data2")
expect_match("${level_err}" "reads its content from ${treePattern}/share/longshot/content/template"
             "the moved tree's template game read content elsewhere")
message(STATUS "installed, moved to ${tree}, played a stage from there")
