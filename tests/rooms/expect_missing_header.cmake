# Builds TARGET in BUILD_DIR and passes only when the build fails for want of HEADER.
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 100)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built: its room sees ${HEADER}, a header of a room above it")
endif()
string(FIND "${output}" "${HEADER}: No such file" found)
if(found EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed, but not for want of ${HEADER}:\n${output}")
endif()
