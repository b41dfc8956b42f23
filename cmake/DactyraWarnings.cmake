# Every target of the project builds with the same warnings; none are tolerated.
add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
endif()
# Under the sanitizers' instrumentation GCC's flow analysis reports variables
# that are initialised as maybe uninitialised (inside libstdc++'s std::regex,
# for one); GCC's manual warns of exactly that. The normal build keeps the
# warning.
if(DACTYRA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()
