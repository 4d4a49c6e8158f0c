include(${CMAKE_SOURCE_DIR}/tests/support/servers/servers.cmake)
tarvik_test(net tarvik_net tarvik_test_servers)
