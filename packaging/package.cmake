# Makes the release archives, build/packages/quillet-VERSION-PLATFORM.zip, one per platform,
# from the release builds already in build/ (./dev package builds them, runs this, and checks
# the archives with packaging/check-packages):
#
#   cmake [-DBUILD_ROOT=DIR] -P packaging/package.cmake
#
# BUILD_ROOT is where the build trees are, build/PRESET by default; the archives go to
# BUILD_ROOT/packages.
#
# Each archive holds a single folder, quillet-VERSION-PLATFORM/, with the plugin library of that
# platform, readme.txt, Quillet.ash and LICENSE. One folder because the archives share their file
# names (both Windows ones hold an AGS_Quillet.dll) and a game's or the editor's folder may well
# have a readme.txt or LICENSE of its own: extracting an archive anywhere then overwrites
# nothing, and the folder's name says which platform the library is for.
#
# VERSION is the CMake project version, as the release builds recorded it. Quillet.ash is the
# header the Linux plugin registers, written by the Linux quillet-run: the header is the same on
# every platform (check-packages compares it with each library's own).
cmake_minimum_required(VERSION 3.25)

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(DEFINED BUILD_ROOT)
  get_filename_component(build_root "${BUILD_ROOT}" ABSOLUTE)
else()
  set(build_root "${source_dir}/build")
endif()
set(output_dir "${build_root}/packages")

# Platform, the preset of its release build (built into BUILD_ROOT/PRESET) and its library.
set(platforms linux-x86_64 windows-x86 windows-x64)
set(linux-x86_64_preset release)
set(linux-x86_64_library libAGS_Quillet.so)
set(windows-x86_preset windows-x86)
set(windows-x86_library AGS_Quillet.dll)
set(windows-x64_preset windows-x64)
set(windows-x64_library AGS_Quillet.dll)

# The builds must all be of one version: a stale tree would give an archive of another release.
set(version "")
foreach(platform IN LISTS platforms)
  set(build "${build_root}/${${platform}_preset}")
  set(library "${build}/src/host/${${platform}_library}")
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "No ${library}: build the ${${platform}_preset} preset first")
  endif()
  set(${platform}_library_path "${library}")
  file(STRINGS "${build}/CMakeCache.txt" build_version REGEX "^CMAKE_PROJECT_VERSION:")
  string(REGEX REPLACE "^[^=]*=" "" build_version "${build_version}")
  file(STRINGS "${build}/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
  string(REGEX REPLACE "^[^=]*=" "" build_type "${build_type}")
  if(NOT build_type STREQUAL "Release")
    message(FATAL_ERROR "${build} is a ${build_type} build, not a Release one")
  endif()
  if(build_version STREQUAL "")
    message(FATAL_ERROR "${build}/CMakeCache.txt has no project version")
  elseif(version STREQUAL "")
    set(version "${build_version}")
  elseif(NOT version STREQUAL build_version)
    message(FATAL_ERROR "${build} is version ${build_version}, the others ${version}: "
                        "configure it again")
  endif()
endforeach()

file(REMOVE_RECURSE "${output_dir}")
set(staging "${output_dir}/staging")
file(MAKE_DIRECTORY "${staging}")

set(header "${staging}/Quillet.ash")
execute_process(
  COMMAND "${build_root}/release/tools/quillet-run/quillet-run"
          --plugin "${linux-x86_64_library_path}" --header "${header}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quillet-run --header failed (${status})")
endif()

foreach(platform IN LISTS platforms)
  set(name "quillet-${version}-${platform}")
  set(folder "${staging}/${name}")
  file(MAKE_DIRECTORY "${folder}")
  # Copied byte for byte: readme.txt keeps its CR LF line ends, which Notepad needs.
  file(COPY_FILE "${${platform}_library_path}" "${folder}/${${platform}_library}")
  file(COPY_FILE "${header}" "${folder}/Quillet.ash")
  file(COPY_FILE "${source_dir}/docs/readme.txt" "${folder}/readme.txt")
  file(COPY_FILE "${source_dir}/LICENSE" "${folder}/LICENSE")
  # Named one by one, so that the entries come in this order; -X leaves out the Unix owners.
  execute_process(
    COMMAND zip -q -X "${output_dir}/${name}.zip" "${name}/" "${name}/${${platform}_library}"
            "${name}/Quillet.ash" "${name}/readme.txt" "${name}/LICENSE"
    WORKING_DIRECTORY "${staging}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zip failed for ${name}.zip (${status})")
  endif()
  message(STATUS "${output_dir}/${name}.zip")
endforeach()

file(REMOVE_RECURSE "${staging}")
