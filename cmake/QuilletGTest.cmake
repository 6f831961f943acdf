# GoogleTest for the test suites: include(QuilletGTest) where find_package(GTest) would go. It
# gives the targets GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main, and
# includes GoogleTest for gtest_discover_tests().
#
# Native builds use the installed package. Debian's libgtest-dev holds Linux binaries only, so a
# cross build compiles GoogleTest from the sources in /usr/src/googletest (package googletest,
# which libgtest-dev pulls in; QUILLET_GTEST_SOURCE_DIR to use others) with the cross toolchain.
# It is added as a SYSTEM directory, so that its headers are exempt from our -Werror like the
# installed ones, and EXCLUDE_FROM_ALL, so that only what a test links is built (gmock costs
# nothing unless used).
#
# Cross builds discover the tests when CTest starts (PRE_TEST) rather than after each link: a
# build then needs no Wine, and listing a test program under a running Wine server takes 0.1 s.

if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET GTest::gtest)
    set(QUILLET_GTEST_SOURCE_DIR /usr/src/googletest
        CACHE PATH "GoogleTest sources that cross builds compile")
    if(NOT EXISTS "${QUILLET_GTEST_SOURCE_DIR}/CMakeLists.txt")
      message(FATAL_ERROR "No GoogleTest sources in ${QUILLET_GTEST_SOURCE_DIR}: "
                          "apt-get install googletest")
    endif()
    # A function, so that the settings for GoogleTest's own options stay out of our scope.
    function(_quillet_add_googletest)
      # GoogleTest's inner project asks for an old CMake, which would let option() drop these.
      set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
      set(BUILD_GMOCK ON)
      set(INSTALL_GTEST OFF)
      # Static runtime, like everything else we link (the option only matters to MSVC).
      set(gtest_force_shared_crt OFF)
      set(BUILD_SHARED_LIBS OFF)
      add_subdirectory("${QUILLET_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
                       EXCLUDE_FROM_ALL SYSTEM)
    endfunction()
    _quillet_add_googletest()
  endif()
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
else()
  find_package(GTest REQUIRED)
endif()

include(GoogleTest)
