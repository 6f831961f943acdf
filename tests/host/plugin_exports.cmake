# What check_exports.cmake (ELF) and check_pe_exports.cmake (PE) share: the plugin's nine entry
# points, the only names it may export, and reading a library's listing from a binary tool.

set(quillet_entry_points
  AGS_EditorLoadGame AGS_EditorProperties AGS_EditorSaveGame AGS_EditorShutdown
  AGS_EditorStartup AGS_EngineOnEvent AGS_EngineStartup AGS_GetPluginName AGS_PluginV2)

# quillet_listing_lines(OUT TOOL ARGS...): runs TOOL with ARGS and sets OUT to the lines it
# prints; the check fails when the tool does.
function(quillet_listing_lines out)
  execute_process(COMMAND ${ARGN}
                  OUTPUT_VARIABLE listing ERROR_VARIABLE problem RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${status}): ${problem}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
