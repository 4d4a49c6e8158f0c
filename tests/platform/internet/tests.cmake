include(${CMAKE_SOURCE_DIR}/tests/support/servers/servers.cmake)
tarvik_test(internet tarvik_platform tarvik_test_servers)
