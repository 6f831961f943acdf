# QUILLET_SANITIZE: the sanitizers every target is built and linked with, as -fsanitize= takes
# them ("address,undefined" in the asan and fuzz presets; empty for none). A failed check stops
# the program. What cannot run under a sanitizer asks QUILLET_SANITIZERS, the same as a list.
set(QUILLET_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= lists them")
string(REPLACE "," ";" QUILLET_SANITIZERS "${QUILLET_SANITIZE}")

if(QUILLET_SANITIZE)
  add_compile_options(-fsanitize=${QUILLET_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUILLET_SANITIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns of maybe-uninitialised values in what its instrumentation adds.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
