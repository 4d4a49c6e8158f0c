# Tarvik::sodium: libsodium for the signature checks and the signing tool.
# Linux links Debian's libsodium; the Windows build links it statically, built
# from Debian's source package by tools/build-libsodium-win.sh into
# TARVIK_SODIUM_WIN, so the program imports only system DLLs.
if(TARVIK_PLATFORM STREQUAL "win32")
  set(TARVIK_SODIUM_WIN ${CMAKE_SOURCE_DIR}/third_party/libsodium-win CACHE PATH
      "libsodium built for MinGW-w64 by tools/build-libsodium-win.sh")
  if(NOT EXISTS ${TARVIK_SODIUM_WIN}/lib/libsodium.a)
    message(FATAL_ERROR "No ${TARVIK_SODIUM_WIN}/lib/libsodium.a: run tools/build-libsodium-win.sh")
  endif()
  add_library(Tarvik::sodium STATIC IMPORTED)
  set_target_properties(Tarvik::sodium PROPERTIES
    IMPORTED_LOCATION ${TARVIK_SODIUM_WIN}/lib/libsodium.a
    INTERFACE_INCLUDE_DIRECTORIES ${TARVIK_SODIUM_WIN}/include
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
    INTERFACE_LINK_LIBRARIES advapi32)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  add_library(Tarvik::sodium ALIAS PkgConfig::SODIUM)
endif()
