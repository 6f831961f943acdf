# Run by CTest for the Windows builds: AGS_Quillet.dll exports its nine entry points by their
# plain names and nothing else, and imports from no DLL but those every Windows has (KERNEL32,
# msvcrt, USER32): one of MinGW's runtime DLLs there would be missing on the players' machines.
# With -DWIDE=ON (x64) its preferred address must lie at 4 GiB or above: the texts in its own
# data (the refusals that text functions answer with) must be read as texts by the 64-bit engine.
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<AGS_Quillet.dll> [-DWIDE=ON] -P check_pe_exports.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/plugin_exports.cmake)

set(expected_exports ${quillet_entry_points})
set(expected_imports KERNEL32.DLL MSVCRT.DLL USER32.DLL)

quillet_listing_lines(lines "${OBJDUMP}" -p "${LIBRARY}")
set(exports "")
set(imports "")
set(image_base "")
set(in_names OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^ImageBase[ \t]+([0-9a-fA-F]+)$")
    set(image_base "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[ \t]*DLL Name: (.+)$")
    string(TOUPPER "${CMAKE_MATCH_1}" dll)
    list(APPEND imports "${dll}")
  elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    # The export names, one per line up to the next empty line.
    set(in_names ON)
  elseif(in_names)
    if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    else()
      set(in_names OFF)
    endif()
  endif()
endforeach()

set(problems "")
list(SORT exports)
list(SORT expected_exports)
if(NOT exports STREQUAL expected_exports)
  string(APPEND problems "\n  exports differ\n    expected: ${expected_exports}\n    got:      ${exports}")
endif()
list(SORT imports)
if(NOT imports STREQUAL expected_imports)
  string(APPEND problems "\n  imports differ\n    expected: ${expected_imports}\n    got:      ${imports}")
endif()
if(image_base STREQUAL "")
  string(APPEND problems "\n  no ImageBase in the listing")
elseif(WIDE)
  # Above 4 GiB: more than 8 hex digits once the leading zeros are gone.
  string(REGEX REPLACE "^0+" "" significant "${image_base}")
  string(LENGTH "${significant}" digits)
  if(digits LESS_EQUAL 8)
    string(APPEND problems "\n  ImageBase 0x${image_base} lies below 4 GiB")
  endif()
endif()
if(problems)
  message(FATAL_ERROR "${LIBRARY}:${problems}")
endif()
message(STATUS "exports: ${exports}")
message(STATUS "imports: ${imports}; ImageBase 0x${image_base}")
