tarvik_test(run tarvik_ui tarvik_res tarvik_imagebuilder)
target_sources(run_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/flash/FlashTestMachine.cpp)
