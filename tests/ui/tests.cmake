tarvik_test(ui tarvik_ui tarvik_app tarvik_res tarvik_imagebuilder tarvik_package)

# The main window in Qt widgets, offscreen, when the Qt renderer is built.
if(TARVIK_WITH_QT AND TARGET tarvik_qt)
  include(${CMAKE_SOURCE_DIR}/tests/support/servers/servers.cmake)
  file(GLOB _ui_qt_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/qt/*.cpp)
  add_executable(ui_qt_tests ${_ui_qt_src})
  target_link_libraries(ui_qt_tests PRIVATE tarvik_ui tarvik_app tarvik_qt tarvik_res
                        tarvik_imagebuilder tarvik_package tarvik_test_servers tarvik_test_support GTest::gtest
                        GTest::gtest_main)
  gtest_discover_tests(ui_qt_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
