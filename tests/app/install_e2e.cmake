# The installed tree is relocatable: installed into a temporary prefix, moved elsewhere,
# the bot plays a stage from there, and its video module loads from there; the installed
# programs and module name no folder of the source or build tree. (BUILD, SOURCE, SERVER,
# WORK.)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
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
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" sourcePattern "${SOURCE}")
foreach(file ${binaries})
  file(STRINGS "${tree}/${file}" named REGEX "${sourcePattern}")
  if(named)
    message(FATAL_ERROR "${file} names the tree it was built from:\n${named}")
  endif()
endforeach()

function(expect text what log)
  string(FIND "${log}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: no \"${text}\" in the log:\n${log}")
  endif()
endfunction()

# Run from a folder with no content in it, so the content can only come from the tree.
set(play "${tree}/bin/longshot" --headless --bot perfect --seed 7 --stages 1
    --data-dir "${WORK}/data")
execute_process(COMMAND ${play} WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 150)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the moved tree's bot run exited with ${rc}\n${out}\n${err}")
endif()
expect("progression Complete" "the moved tree's bot run" "${out}")
expect("${tree}/share/longshot/content" "the moved tree's content folder" "${err}")
message(STATUS "installed, moved to ${tree}, played a stage from there")
