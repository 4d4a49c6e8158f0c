include(${CMAKE_CURRENT_LIST_DIR}/../support/servers/servers.cmake)
tarvik_test(internet tarvik_platform tarvik_test_servers)
