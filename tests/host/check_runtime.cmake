# Run by CTest for the Linux builds: the built plugin needs the C library alone (its one NEEDED
# entry is libc.so.6: no C++ runtime, no libgcc_s), and of the C library no symbol version newer
# than NEWEST_GLIBC, the oldest C library the engines run on. A library that needs more fails to
# load on a player's system where the engine itself runs.
#   cmake -DREADELF=<readelf> -DOBJDUMP=<objdump> -DLIBRARY=<libags_quillet.so>
#         -DNEWEST_GLIBC=<version> -P check_runtime.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/plugin_exports.cmake)

set(expected_needed libc.so.6)

set(problems "")

quillet_listing_lines(lines "${READELF}" -d -W "${LIBRARY}")
set(needed "")
foreach(line IN LISTS lines)
  if(line MATCHES "\\(NEEDED\\)[ \t]+Shared library: \\[(.+)\\]")
    list(APPEND needed "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT needed STREQUAL expected_needed)
  string(APPEND problems "\n  NEEDED entries: ${needed} (only ${expected_needed} may be)")
endif()

# The dynamic symbols it takes from elsewhere, with the versions they bind: a line of
# objdump -T reads "ADDRESS FLAGS *UND* SIZE (VERSION) NAME", without the parentheses for a
# default version and with "Base" for an unversioned weak reference.
quillet_listing_lines(lines "${OBJDUMP}" -T -w "${LIBRARY}")
set(newest "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "\\*UND\\*[ \t]+[0-9a-fA-F]+[ \t]+\\(?([^ \t)]+)\\)?[ \t]+(.+)$")
    continue()
  endif()
  set(version "${CMAKE_MATCH_1}")
  set(symbol "${CMAKE_MATCH_2}")
  if(version STREQUAL "Base")
    continue()
  elseif(NOT version MATCHES "^GLIBC_([0-9.]+)$")
    string(APPEND problems "\n  ${symbol} needs ${version}, which is not the C library's")
  elseif(CMAKE_MATCH_1 VERSION_GREATER NEWEST_GLIBC)
    string(APPEND problems "\n  ${symbol} needs ${version}, newer than GLIBC_${NEWEST_GLIBC}")
  elseif(newest STREQUAL "" OR CMAKE_MATCH_1 VERSION_GREATER newest)
    set(newest "${CMAKE_MATCH_1}")
  endif()
endforeach()

if(newest STREQUAL "" AND NOT problems)
  string(APPEND problems "\n  no C library symbol versions found: is this listing understood?")
endif()
if(problems)
  message(FATAL_ERROR "${LIBRARY}:${problems}")
endif()
message(STATUS "NEEDED: ${needed}; newest symbol version GLIBC_${newest}")
