# quillet_output_in_bin(TARGET): TARGET lands in bin/ of the build tree. The pieces we ship, the
# plugin library and quillet-run, go there, so that quillet-run finds the plugin beside itself.
function(quillet_output_in_bin target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin"
    LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endfunction()
