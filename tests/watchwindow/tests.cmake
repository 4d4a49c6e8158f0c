include(${CMAKE_CURRENT_LIST_DIR}/../support/servers/servers.cmake)
tarvik_test(watchwindow tarvik_ui tarvik_app tarvik_res tarvik_imagebuilder tarvik_package
            tarvik_test_servers)
