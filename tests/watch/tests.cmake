include(${CMAKE_SOURCE_DIR}/tests/support/servers/servers.cmake)
tarvik_test(watch tarvik_watch tarvik_image tarvik_res tarvik_imagetool tarvik_test_servers)
