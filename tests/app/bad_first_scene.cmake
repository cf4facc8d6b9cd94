# A content root whose first scene does not load: the run ends at once with a non-zero
# status, and standard error names the file, the entity and the field at fault.
# (LONGSHOT, CONTENT, WORK.)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/content/scenes")
file(COPY "${CONTENT}/build.json" "${CONTENT}/layers.json" DESTINATION "${WORK}/content")
file(WRITE "${WORK}/content/scenes/Startup.scene.json"
     "{ \"name\": \"Boot\", \"components\": [ { \"type\": \"NoSuchType\" } ] }\n")
execute_process(COMMAND "${LONGSHOT}" --headless --content-dir "${WORK}/content"
                        --data-dir "${WORK}/data" --max-seconds 30
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(rc EQUAL 0)
  message(FATAL_ERROR "a first scene that does not load exited 0\n${err}")
endif()
foreach(text "Startup.scene.json: entity 'Boot': unknown component type \"NoSuchType\""
             "failed to load")
  string(FIND "${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no \"${text}\" on standard error:\n${err}")
  endif()
endforeach()
string(REGEX MATCH "stopped after ([0-9]+) frames" stopped "${err}")
if(NOT CMAKE_MATCH_1 OR CMAKE_MATCH_1 GREATER 10)
  message(FATAL_ERROR "the run did not end when the first scene failed:\n${err}")
endif()
