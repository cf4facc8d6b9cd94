# What the end-to-end scripts share: running the program (LONGSHOT) and reading what it
# printed, stored and wrote. Included by the scripts under tests/app and tests/sdl.

# DIR, empty.
function(fresh_dir dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
endfunction()

# Runs longshot with the arguments after ARGS and fails the test unless it exits with 0
# having logged no "[error]". WHAT names the run in the failure (default: "longshot ARGS");
# TIMEOUT is in seconds. <prefix>_out and <prefix>_err get its standard output and error.
# With WINDOW the run shows a window of SIZE (WxH): SDL's offscreen driver where there is
# no display, no audio device; SHOTS are the game times at which it writes the window to
# WORK/shots/frame-T.png, each then checked to be a PNG of that size. Where no window or
# GL context can be made the run reports SKIP and sets <prefix>_skip, for the script to
# stop there.
function(longshot_run prefix)
  cmake_parse_arguments(PARSE_ARGV 1 RUN "WINDOW" "WHAT;TIMEOUT;SIZE" "SHOTS;ARGS")
  if(NOT RUN_WHAT)
    list(JOIN RUN_ARGS " " shown)
    set(RUN_WHAT "longshot ${shown}")
  endif()
  # A run that hangs fails its test instead of holding the whole suite.
  if(NOT RUN_TIMEOUT)
    set(RUN_TIMEOUT 600)
  endif()
  set(extra TIMEOUT ${RUN_TIMEOUT})
  set(args ${RUN_ARGS})
  if(RUN_WINDOW)
    if(NOT DEFINED ENV{DISPLAY} AND NOT DEFINED ENV{WAYLAND_DISPLAY}
       AND NOT DEFINED ENV{SDL_VIDEODRIVER})
      set(ENV{SDL_VIDEODRIVER} offscreen)
    endif()
    if(NOT DEFINED ENV{SDL_AUDIODRIVER})
      set(ENV{SDL_AUDIODRIVER} dummy)
    endif()
    list(APPEND args --size ${RUN_SIZE})
    if(RUN_SHOTS)
      list(JOIN RUN_SHOTS "," times)
      list(APPEND args --screenshot-at ${times} --screenshot-dir "${WORK}/shots")
    endif()
  endif()
  execute_process(COMMAND "${LONGSHOT}" ${args}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err ${extra})
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
  if(RUN_WINDOW AND err MATCHES "longshot: no window")
    message(STATUS "SKIP: no window or GLES 3 context here:\n${err}")
    set(${prefix}_skip TRUE PARENT_SCOPE)
    return()
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${RUN_WHAT} exited with ${rc}\n${out}\n${err}")
  endif()
  if(err MATCHES "\\[error\\]")
    message(FATAL_ERROR "${RUN_WHAT} logged errors:\n${err}")
  endif()
  string(REPLACE "x" ";" size "${RUN_SIZE}")
  foreach(t ${RUN_SHOTS})
    expect_png("${WORK}/shots/frame-${t}.png" ${size} "${err}")
  endforeach()
endfunction()

# Fails unless TEXT matches REGEX: WHAT says what went wrong, and the text follows it.
function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}:\n${text}")
  endif()
endfunction()

# The settings stored in DIR, as --dump-settings prints them (key<TAB>type<TAB>value lines).
function(longshot_settings dir out)
  execute_process(COMMAND "${LONGSHOT}" --dump-settings --data-dir "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE settings ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--dump-settings exited with ${rc}\n${err}")
  endif()
  set(${out} "${settings}" PARENT_SCOPE)
endfunction()

function(expect_setting dir key type value)
  longshot_settings("${dir}" settings)
  if(NOT settings MATCHES "(^|\n)${key}\t${type}\t${value}\n")
    message(FATAL_ERROR "expected ${key} ${type} ${value} in the settings:\n${settings}")
  endif()
endfunction()

# Fails unless PNG is a PNG file of WIDTH x HEIGHT pixels; LOG is shown when it is missing.
function(expect_png png width height log)
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "${png} was not written\n${log}")
  endif()
  # The PNG header: the signature, then the IHDR chunk with width and height.
  file(READ "${png}" head OFFSET 0 LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT w EQUAL width OR NOT h EQUAL height)
    message(FATAL_ERROR
            "${png} is not a ${width}x${height} PNG (signature ${signature}, ${w}x${h})")
  endif()
endfunction()

# A run scripted "3=back,4=back,5=back,6=OK": the back key opened the quit dialog
# twice (log lines matching `opened`), and its "yes" ended the run long before its
# time limit.
function(expect_quit_through_dialog err opened)
  if(err MATCHES "\\[warning\\] script")
    message(FATAL_ERROR "the quit run went wrong:\n${err}")
  endif()
  string(REGEX MATCHALL "${opened}" opens "${err}")
  list(LENGTH opens count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "the back key should have opened the quit dialog twice, not ${count} times:\n${err}")
  endif()
  # "yes" at 6 s: far below the limit.
  if(NOT err MATCHES "stopped after ([0-9]+) frames")
    message(FATAL_ERROR "no end of run in the log:\n${err}")
  endif()
  if(CMAKE_MATCH_1 GREATER 400)
    message(FATAL_ERROR "the program ran on after \"yes\" (${CMAKE_MATCH_1} frames):\n${err}")
  endif()
endfunction()
