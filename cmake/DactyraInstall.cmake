# Installation: the shared library with its bitmap library, the public
# headers, a pkg-config file (dactyra.pc) and a CMake package, so a host can
# use either `pkg-config --cflags --libs dactyra` or find_package(Dactyra).
if(NOT TARGET dactyra)
  return()  # fuzz builds make no shared library
endif()
include(CMakePackageConfigHelpers)

set(DACTYRA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Dactyra)
set(DACTYRA_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Hosts delete the bitmaps they receive through the bitmap library, and the
# linker needs it to resolve the main library.
set(dactyra_installed_targets dactyra)
if(TARGET dactyra-bitmap)
  target_link_libraries(dactyra INTERFACE dactyra-bitmap)
  set_target_properties(dactyra-bitmap PROPERTIES EXPORT_NAME bitmap)
  list(APPEND dactyra_installed_targets dactyra-bitmap)
  set(DACTYRA_PC_LIBS "-ldactyra -ldactyra-bitmap")
else()
  set(DACTYRA_PC_LIBS "-ldactyra")
endif()

# An installed library finds its bitmap library next to itself.
set_target_properties(dactyra PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${dactyra_installed_targets} EXPORT DactyraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

install(EXPORT DactyraTargets NAMESPACE Dactyra:: DESTINATION ${DACTYRA_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/DactyraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/DactyraConfig.cmake INSTALL_DESTINATION ${DACTYRA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/DactyraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DactyraConfig.cmake ${PROJECT_BINARY_DIR}/DactyraConfigVersion.cmake
  DESTINATION ${DACTYRA_INSTALL_CMAKEDIR})

# The pkg-config file finds the prefix from its own place, so the tree can be
# installed under any --prefix.
file(RELATIVE_PATH DACTYRA_PC_TO_PREFIX /prefix/${DACTYRA_INSTALL_PKGCONFIGDIR} /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dactyra.pc.in ${PROJECT_BINARY_DIR}/dactyra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dactyra.pc DESTINATION ${DACTYRA_INSTALL_PKGCONFIGDIR})
