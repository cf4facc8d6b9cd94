# The cross-promotion panel in the real program, headless, played by the bot to the
# stage-clear view: against a local data server it shows the first promoted game
# and writes the list and its video into the cache folder (cache/videos/); with the server gone the
# next run shows the same game from the cache; --dump-settings shows the house-ad
# keys; with no data server set nothing is shown. (LONGSHOT, SERVER, WORK.)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/served")
set(data "${WORK}/data")
execute_process(COMMAND "${SERVER}" --write-demo "${WORK}/served" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the demo files could not be written (${rc}):\n${err}")
endif()
set(play --headless --bot perfect --seed 7 --stages 2 --data-dir "${data}")

function(expect text what log)
  string(FIND "${log}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: no \"${text}\" in the log:\n${log}")
  endif()
endfunction()

# 1. Online: the server runs the game and stops when it quits.
execute_process(COMMAND "${SERVER}" --folder "${WORK}/served" --seconds 150 --
                        "${LONGSHOT}" ${play} --data-server "{URL}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 180)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the online run exited with ${rc}\n${out}\n${err}")
endif()
expect("HouseAdNative: showing \"Roll Ball\"" "online" "${err}")
set(err1 "${err}")

# 2. The stored house-ad keys.
execute_process(COMMAND "${LONGSHOT}" --dump-settings --data-dir "${data}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE settings ERROR_VARIABLE err)
foreach(line "HouseAdNativeYear\tint\t2026" "HouseAdNativeMonth\tint\t12"
             "HouseAdNativeDay\tint\t20" "NativeShowNum\tint\t2")
  expect("${line}" "--dump-settings" "${settings}")
endforeach()

# The headless game runs as fast as the machine allows, so on a busy machine it can quit
# while the clip is still on its way (the quit cancels it). The next visit fetches it.
if(NOT EXISTS "${data}/cache/videos/rollball.mp4")
  message(STATUS "the first online run quit before the clip arrived; playing online again")
  execute_process(COMMAND "${SERVER}" --folder "${WORK}/served" --seconds 150 --
                          "${LONGSHOT}" ${play} --data-server "{URL}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err1 TIMEOUT 180)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the second online run exited with ${rc}\n${out}\n${err1}")
  endif()
endif()
foreach(cached house_ad_data.txt videos/rollball.mp4)
  if(NOT EXISTS "${data}/cache/${cached}")
    message(FATAL_ERROR "the online runs left no cache/${cached}\n${err1}")
  endif()
endforeach()
file(SHA256 "${WORK}/served/videos/rollball.mp4" servedClip)
file(SHA256 "${data}/cache/videos/rollball.mp4" cachedClip)
if(NOT servedClip STREQUAL cachedClip)
  message(FATAL_ERROR "the cached video differs from the served one")
endif()
file(READ "${data}/cache/house_ad_data.txt" list)
expect("\tRoll Ball\t" "cached list" "${list}")

# 3. The server is gone (nothing listens at its address now): the same game, from the cache.
string(REGEX MATCH "at (http://127\\.0\\.0\\.1:[0-9]+)" served "${err1}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "the data server did not say where it served:\n${err1}")
endif()
execute_process(COMMAND "${LONGSHOT}" ${play} --data-server "${CMAKE_MATCH_1}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 150)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run without a server exited with ${rc}\n${out}\n${err}")
endif()
expect("(cached)" "without a server" "${err}")
expect("HouseAdNative: showing \"Roll Ball\"" "without a server" "${err}")

# 4. No data server set: nothing is asked for and no panel shows.
execute_process(COMMAND "${LONGSHOT}" ${play} --data-dir "${WORK}/none"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 150)
expect("no data server is set" "no data server" "${err}")
string(FIND "${err}" "HouseAdNative: showing" shown)
if(NOT shown EQUAL -1 OR EXISTS "${WORK}/none/cache/house_ad_data.txt")
  message(FATAL_ERROR "with no data server a promoted game showed:\n${err}")
endif()
message(STATUS "house ads: shown online, cached, shown again offline")
