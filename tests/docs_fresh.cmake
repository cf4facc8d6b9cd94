# docs/content-format.md is what tools/content_format_doc.py writes from the program's
# --list-types, so the page cannot fall behind the registered types or their fields.
# (PYTHON, TOOL, LONGSHOT, PAGE, WORK.)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${PYTHON}" "${TOOL}" --longshot "${LONGSHOT}" --out "${WORK}/page.md"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} exited with ${rc}:\n${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/page.md" "${PAGE}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${PAGE} is not what ${TOOL} writes (written to ${WORK}/page.md); run\n"
                      "  python3 tools/content_format_doc.py --longshot build/longshot "
                      "--out docs/content-format.md")
endif()
