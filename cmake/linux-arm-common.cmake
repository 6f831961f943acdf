# Shared body of the ARM Linux cross toolchains (linux-arm64.cmake, linux-armhf.cmake): those set
# QUILLET_LINUX_TRIPLE, QUILLET_QEMU and CMAKE_SYSTEM_PROCESSOR and include this file. Not a
# toolchain by itself.
#
# Debian's cross compilers (g++-TRIPLE), whose C and C++ libraries live in /usr/TRIPLE. The
# plugin links against that C library; the game's engine will have its own, of the same ABI.
#
# Test programs run under qemu-user, named as the emulator rather than left to the system's
# binfmt handlers, which a machine may not have mounted. They run on the cross toolchain's own
# C library, loader and all, never on a mix of that loader with another C library of the
# processor's (threaded programs hang on such a mix): -L makes qemu look for every path under
# /usr/TRIPLE first, the loader's too, and each program of ours looks for its libraries in
# /usr/TRIPLE/lib (its RUNPATH) before the system's library cache and folders, where Debian's
# multiarch libc6:arm64 or libc6:armhf, if installed, would be found.

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUILLET_LINUX_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUILLET_LINUX_TRIPLE}-g++)

# Libraries, headers and packages come from the cross toolchain's tree only, tools from the
# build machine. GoogleTest is compiled from its sources (QuilletGTest.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLET_LINUX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# By its full path: tests start programs through it without a search of PATH.
find_program(QUILLET_QEMU_PROGRAM ${QUILLET_QEMU})
if(NOT QUILLET_QEMU_PROGRAM)
  set(QUILLET_QEMU_PROGRAM ${QUILLET_QEMU})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLET_QEMU_PROGRAM} -L /usr/${QUILLET_LINUX_TRIPLE})
# Programs only: a library (the plugin above all) runs in a program that has its libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath,/usr/${QUILLET_LINUX_TRIPLE}/lib")
