# Third-party libraries: FFTW 2 (double precision), Triangle, libpng, threads.
find_package(Threads REQUIRED)

find_path(FFTW2_INCLUDE_DIR fftw.h)
find_library(FFTW2_LIBRARY fftw)
find_path(TRIANGLE_INCLUDE_DIR triangle.h)
find_library(TRIANGLE_LIBRARY triangle)
foreach(var FFTW2_INCLUDE_DIR FFTW2_LIBRARY TRIANGLE_INCLUDE_DIR TRIANGLE_LIBRARY)
  if(NOT ${var})
    message(FATAL_ERROR "${var} not found: run scripts/setup as root")
  endif()
endforeach()

add_library(Dactyra::fftw2 UNKNOWN IMPORTED)
set_target_properties(Dactyra::fftw2 PROPERTIES
  IMPORTED_LOCATION "${FFTW2_LIBRARY}" INTERFACE_INCLUDE_DIRECTORIES "${FFTW2_INCLUDE_DIR}")
add_library(Dactyra::triangle UNKNOWN IMPORTED)
set_target_properties(Dactyra::triangle PROPERTIES
  IMPORTED_LOCATION "${TRIANGLE_LIBRARY}" INTERFACE_INCLUDE_DIRECTORIES "${TRIANGLE_INCLUDE_DIR}"
  INTERFACE_COMPILE_DEFINITIONS "VOID=void")

find_package(PNG REQUIRED)
if(DACTYRA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(DACTYRA_BENCH)
  find_package(benchmark REQUIRED)
endif()
