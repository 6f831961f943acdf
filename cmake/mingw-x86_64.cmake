# CMake toolchain for 64-bit Windows (x64):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake ...   (or the windows-x64 preset)
# Needs Debian's g++-mingw-w64-x86-64-posix; running the tests needs wine and wine64.
# What the toolchain does and why: mingw-common.cmake.
set(QUILLET_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
