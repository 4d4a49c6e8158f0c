# Test servers shared by the watch and Internet tests and the watch benchmark.
include_guard(GLOBAL)
# The system interpreter first: wrappers found earlier on PATH can take a second to start.
find_program(TARVIK_TEST_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)
find_program(TARVIK_TEST_VSFTPD NAMES vsftpd HINTS /usr/sbin)
if(NOT TARVIK_TEST_VSFTPD)
  set(TARVIK_TEST_VSFTPD vsftpd)
endif()
# Processes, files and sockets differ: posix/ on Linux, win32/ in the Windows
# build (the same Linux servers, started through Wine).
add_library(tarvik_test_servers STATIC ${CMAKE_SOURCE_DIR}/tests/support/servers/LocalServers.cpp
            ${CMAKE_SOURCE_DIR}/tests/support/servers/${TARVIK_PLATFORM}/ServerProcesses.cpp)
include(${CMAKE_SOURCE_DIR}/tests/support/process.cmake)
if(TARVIK_PLATFORM STREQUAL "win32")
  target_link_libraries(tarvik_test_servers PUBLIC ws2_32)
else()
  target_link_libraries(tarvik_test_servers PUBLIC tarvik_test_process)
endif()
target_include_directories(tarvik_test_servers PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(tarvik_test_servers PRIVATE
  TARVIK_SERVERS_DIR="${CMAKE_SOURCE_DIR}/tests/support/servers"
  TARVIK_TEST_PYTHON="${TARVIK_TEST_PYTHON}"
  TARVIK_TEST_VSFTPD="${TARVIK_TEST_VSFTPD}")
