# The libraries and tools the programs are built with, each found with the
# Debian package that brings it named when it is missing (debian/control's
# Build-Depends lists the same packages; scripts/setup installs them).

# parvo_missing(WHAT PACKAGE [HINT]): stops the configure with one message
# naming the Debian package to install (and HINT, a way to do without).
function(parvo_missing what package)
  set(hint "")
  if(ARGC GREATER 2)
    set(hint "; ${ARGV2}")
  endif()
  message(FATAL_ERROR "${what} was not found: install the Debian package ${package} "
          "(scripts/setup installs every package the build needs)${hint}")
endfunction()

find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND)
  parvo_missing("nlohmann/json 3" nlohmann-json3-dev)
endif()
set(CURSES_NEED_NCURSES TRUE)
set(CURSES_NEED_WIDE TRUE)
find_package(Curses QUIET)
if(NOT CURSES_FOUND)
  parvo_missing("ncursesw" libncurses-dev)
endif()
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  parvo_missing("libpng" libpng-dev)
endif()
find_library(VDEPLUG_LIBRARY NAMES vdeplug)
find_path(VDEPLUG_INCLUDE_DIR libvdeplug.h)
if(NOT VDEPLUG_LIBRARY OR NOT VDEPLUG_INCLUDE_DIR)
  parvo_missing("libvdeplug" libvdeplug-dev)
endif()
add_library(vdeplug UNKNOWN IMPORTED)
set_target_properties(vdeplug PROPERTIES IMPORTED_LOCATION ${VDEPLUG_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${VDEPLUG_INCLUDE_DIR})
find_library(PCAP_LIBRARY NAMES pcap)
find_path(PCAP_INCLUDE_DIR pcap/pcap.h)
if(NOT PCAP_LIBRARY OR NOT PCAP_INCLUDE_DIR)
  parvo_missing("libpcap" libpcap-dev)
endif()
add_library(pcap UNKNOWN IMPORTED)
set_target_properties(pcap PROPERTIES IMPORTED_LOCATION ${PCAP_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${PCAP_INCLUDE_DIR})
# The manual pages' markdown is turned into roff by go-md2man.
find_program(GO_MD2MAN go-md2man)
if(NOT GO_MD2MAN)
  parvo_missing("go-md2man" go-md2man)
endif()

if(BUILD_TESTING)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND OR NOT TARGET GTest::gmock)
    parvo_missing("GoogleTest and GoogleMock" "libgtest-dev libgmock-dev"
                  "or configure with -DBUILD_TESTING=OFF to build without the tests")
  endif()
  find_program(PARVO_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(PARVO_PYTHON python3)
  if(NOT PARVO_PYTHON)
    parvo_missing("python3 (the tests' scripts)" python3
                  "or configure with -DBUILD_TESTING=OFF to build without the tests")
  endif()
endif()

# PARVO_BENCHMARKS: ON builds the benchmarks of bench/ (Google Benchmark is
# then needed), OFF leaves them out; left empty, they are built where Google
# Benchmark is installed, so a configure needs only what the programs need.
set(PARVO_BENCHMARKS "" CACHE STRING
    "Build the benchmarks: ON, OFF, or empty for when Google Benchmark is installed")
if(PARVO_BENCHMARKS STREQUAL "")
  find_package(benchmark QUIET)
  set(PARVO_BUILD_BENCHMARKS ${benchmark_FOUND})
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark (Debian package libbenchmark-dev) is not installed: "
            "the benchmarks are left out")
  endif()
elseif(PARVO_BENCHMARKS)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    parvo_missing("Google Benchmark" libbenchmark-dev
                  "or configure with -DPARVO_BENCHMARKS=OFF to build without the benchmarks")
  endif()
  set(PARVO_BUILD_BENCHMARKS ON)
else()
  set(PARVO_BUILD_BENCHMARKS OFF)
endif()
