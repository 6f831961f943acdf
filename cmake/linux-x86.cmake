# CMake toolchain for 32-bit x86 Linux on an x86-64 machine, the architecture of AGS's 32-bit
# Linux engines:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-x86.cmake ...   (or the linux-x86 preset)
# The same compiler with -m32 (Debian's g++-12-multilib: its 32-bit C and C++ libraries). The
# programs it builds run here natively, so this is no cross build: the tests run as they do in
# the 64-bit builds. GoogleTest is compiled from its sources (QuilletGTest.cmake), as the
# installed one is 64-bit.
#
# The kernel's headers (<asm/...>, which <errno.h> and others include) are the 64-bit system's,
# good for both: Debian's g++-multilib would link them into /usr/include, but it cannot be
# installed beside the ARM cross compilers, so the compiler is told where they are, after
# everything else.
set(CMAKE_CXX_FLAGS_INIT "-m32 -idirafter /usr/include/x86_64-linux-gnu")
set(CMAKE_C_FLAGS_INIT "-m32 -idirafter /usr/include/x86_64-linux-gnu")
