# Runs scripts/check_layers on a fixture tree and compares its exit status and
# output with what the fixture expects (expected.txt; none means a clean pass).
execute_process(COMMAND ${PYTHON} ${SCRIPT} --root ${TREE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXISTS ${TREE}/expected.txt)
  file(READ ${TREE}/expected.txt want)
  if(status EQUAL 0)
    message(FATAL_ERROR "check_layers passed a tree with upward includes:\n${out}${err}")
  endif()
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "check_layers said:\n${out}${err}\nexpected:\n${want}")
  endif()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "check_layers refused a clean tree:\n${out}${err}")
endif()
