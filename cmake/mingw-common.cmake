# Shared body of the MinGW-w64 cross toolchains (mingw-i686.cmake, mingw-x86_64.cmake): those set
# QUILLET_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR and include this file. Not a toolchain by itself.
#
# Debian's `-posix` compilers, because only that thread model has std::thread and std::mutex.
# Everything is linked with -static: the plugin DLL and the test programs then import nothing but
# KERNEL32, msvcrt and USER32, which every Windows has; without it they would need MinGW's
# libgcc, libstdc++ and winpthread DLLs, which a game's players do not have. Release builds are
# stripped as well.
#
# Test programs run under Wine through cmake/wine-run, in the prefix QUILLET_WINEPREFIX (a cache
# variable, by default inside the build tree). A prefix takes 1.3 GB and 7 s to create, as Debian's
# Wine copies its DLLs into it, and a 64-bit one runs 32-bit programs as well: the x86 and x64
# builds had best point at one.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QUILLET_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLET_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLET_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the MinGW sysroot only, tools from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLET_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
  set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
  set(CMAKE_${kind}_LINKER_FLAGS_MINSIZEREL_INIT "-s")
endforeach()

set(QUILLET_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix"
    CACHE PATH "Wine prefix in which the Windows test programs run")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run;--prefix;${QUILLET_WINEPREFIX}")
