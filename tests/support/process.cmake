# Child processes for tests and benchmarks. Linux: fork, pipes and signals
# (ChildProcess.cpp); the Windows build's servers start theirs through Wine's
# /bin/sh (servers/win32/ServerProcesses.cpp).
include_guard(GLOBAL)
if(NOT TARVIK_PLATFORM STREQUAL "win32")
  add_library(tarvik_test_process STATIC ${CMAKE_SOURCE_DIR}/tests/support/ChildProcess.cpp)
  target_include_directories(tarvik_test_process PUBLIC ${CMAKE_SOURCE_DIR})
endif()
