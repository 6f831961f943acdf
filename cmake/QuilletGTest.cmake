# GoogleTest for the test suites: include(QuilletGTest) where find_package(GTest) would go. It
# gives the targets GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main, and
# includes GoogleTest for gtest_discover_tests().
#
# FetchContent, from the sources on this machine (no download): the installed GoogleTest when
# it fits the build, else those sources compiled with the build's own compiler and flags. On
# Debian the installed package (libgtest-dev) holds 64-bit Linux libraries only, which its
# version file refuses to a 32-bit build and a cross build cannot see, so the 32-bit Linux and
# the Windows builds compile /usr/src/googletest (package googletest, which libgtest-dev pulls
# in; QUILLET_GTEST_SOURCE_DIR to use others). The sources are SYSTEM, so that their headers
# are exempt from our warnings like the installed ones, and left out of `all`, so that only
# what a test links is built (gmock costs nothing unless used).
#
# Cross builds discover the tests when CTest starts (PRE_TEST) rather than after each link: a
# build then needs no Wine, and listing a test program under a running Wine server takes 0.1 s.
include(FetchContent)

set(QUILLET_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources, compiled when the installed GoogleTest does not fit the build")
FetchContent_Declare(googletest SOURCE_DIR "${QUILLET_GTEST_SOURCE_DIR}" SYSTEM
                     FIND_PACKAGE_ARGS NAMES GTest)

# A function, so that the settings for GoogleTest's own options stay out of our scope.
function(_quillet_make_googletest_available)
  # GoogleTest's inner project asks for an old CMake, which would let option() drop these.
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(BUILD_GMOCK ON)
  set(INSTALL_GTEST OFF)
  # Static runtime, like everything else we link (the option only matters to MSVC).
  set(gtest_force_shared_crt OFF)
  set(BUILD_SHARED_LIBS OFF)
  FetchContent_MakeAvailable(googletest)
  if(googletest_SOURCE_DIR)
    set_property(DIRECTORY "${googletest_SOURCE_DIR}" PROPERTY EXCLUDE_FROM_ALL ON)
  endif()
endfunction()
_quillet_make_googletest_available()

if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

include(GoogleTest)
