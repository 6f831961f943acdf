# CMake toolchain for 64-bit ARM Linux (aarch64, Debian's arm64), the handhelds and single-board
# computers games are ported to:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-arm64.cmake ...   (or the linux-arm64 preset)
# Needs Debian's g++-aarch64-linux-gnu; running the tests needs qemu-user.
# What the toolchain does and why: linux-arm-common.cmake.
set(QUILLET_LINUX_TRIPLE aarch64-linux-gnu)
set(QUILLET_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-arm-common.cmake)
