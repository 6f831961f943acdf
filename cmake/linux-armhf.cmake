# CMake toolchain for 32-bit ARM Linux with hardware floating point (Debian's armhf: ARMv7,
# VFPv3-D16), the older handhelds and single-board computers games are ported to:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armhf.cmake ...   (or the linux-armhf preset)
# Needs Debian's g++-arm-linux-gnueabihf; running the tests needs qemu-user.
# What the toolchain does and why: linux-arm-common.cmake.
set(QUILLET_LINUX_TRIPLE arm-linux-gnueabihf)
set(QUILLET_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-arm-common.cmake)
