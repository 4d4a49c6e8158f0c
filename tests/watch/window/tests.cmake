include(${CMAKE_SOURCE_DIR}/tests/support/servers/servers.cmake)
tarvik_test(watchwindow tarvik_ui tarvik_app tarvik_res tarvik_imagebuilder tarvik_package
            tarvik_test_servers)
