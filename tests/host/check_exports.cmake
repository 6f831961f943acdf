# Run by CTest: the built plugin exports its nine entry points and nothing else, and no GNU
# unique symbol (nm type u): one of those would keep the engine from unloading it at quit.
#   cmake -DNM=<nm> -DLIBRARY=<libags_quillet.so> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/plugin_exports.cmake)

set(expected ${quillet_entry_points})
quillet_listing_lines(lines "${NM}" -D --defined-only "${LIBRARY}")
set(names "")
set(unique "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z?-]) (.+)$")
    message(FATAL_ERROR "unexpected line from nm: '${line}'")
  endif()
  list(APPEND names "${CMAKE_MATCH_2}")
  if(CMAKE_MATCH_1 STREQUAL "u")
    list(APPEND unique "${CMAKE_MATCH_2}")
  endif()
endforeach()

if(unique)
  message(FATAL_ERROR "GNU unique symbols, which pin the library in memory: ${unique}")
endif()
list(SORT names)
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports differ\n  expected: ${expected}\n  got:      ${names}")
endif()
message(STATUS "exports: ${names}")
