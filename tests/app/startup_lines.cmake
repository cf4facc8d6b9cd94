# What a first headless run says at start-up, on a machine with the usual gaps
# (a locale without a region, no data server): a few lines, each naming what it
# is about in words, none a bare path, and the gaps said once each as facts at
# info level, never as warnings.
file(REMOVE_RECURSE "${WORK}")
set(ENV{LC_ALL} "C.UTF-8")
execute_process(COMMAND "${LONGSHOT}" --headless --data-dir "${WORK}" --max-seconds 2
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "longshot --headless exited with ${rc}\n${out}\n${err}")
endif()

string(REGEX REPLACE "\n$" "" err "${err}")
# One list item a line (a semicolon would split a line in two).
string(REPLACE ";" "," lines "${err}")
string(REPLACE "\n" ";" lines "${lines}")
list(LENGTH lines count)
set(kMostLines 6)
if(count GREATER kMostLines)
  message(FATAL_ERROR "the start-up logged ${count} lines, more than ${kMostLines}:\n${err}")
endif()
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^\\[info\\] (.*)$")
    message(FATAL_ERROR "a start-up line that is not a plain fact at info level:\n  ${line}\n"
                        "of\n${err}")
  endif()
  set(text "${CMAKE_MATCH_1}")
  # Words first: a line that is only a path (or one word) says nothing.
  string(REGEX REPLACE "[^ ]*/[^ ]*" "" words "${text}")
  string(REGEX MATCHALL "[A-Za-z]+" words "${words}")
  list(LENGTH words wordCount)
  if(NOT text MATCHES "^[A-Za-z]" OR wordCount LESS 3)
    message(FATAL_ERROR "a start-up line that does not say what it is about:\n  ${line}\nof\n${err}")
  endif()
endforeach()

foreach(fact
    "longshot: the game keeps its settings, analytics and screenshots in ${WORK}"
    "DeviceManager: no country from the locale C.UTF-8, which names no region"
    "HouseAdManager: no data server is set")
  set(said "[info] ${fact}")
  string(REPLACE "${said}" "" rest "${err}")
  string(LENGTH "${err}" all)
  string(LENGTH "${rest}" left)
  string(LENGTH "${said}" one)
  math(EXPR times "(${all} - ${left}) / ${one}")
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "\"${fact}\" was said ${times} times, not once:\n${err}")
  endif()
endforeach()
if(NOT out MATCHES "^progression Start Stage 1\n")
  message(FATAL_ERROR "the standard output does not open with the first stage:\n${out}")
endif()
message(STATUS "the start-up said:\n${err}")
