# Test servers shared by the watch and Internet tests and the watch benchmark.
include_guard(GLOBAL)
add_library(tarvik_test_servers STATIC ${CMAKE_SOURCE_DIR}/tests/support/servers/LocalServers.cpp)
target_include_directories(tarvik_test_servers PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(tarvik_test_servers
  PRIVATE TARVIK_SERVERS_DIR="${CMAKE_SOURCE_DIR}/tests/support/servers")
