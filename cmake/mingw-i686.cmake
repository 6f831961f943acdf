# CMake toolchain for 32-bit Windows (x86), the architecture of most games' engines:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake ...   (or the windows-x86 preset)
# Needs Debian's g++-mingw-w64-i686-posix; running the tests needs wine and wine32:i386.
# What the toolchain does and why: mingw-common.cmake.
set(QUILLET_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
