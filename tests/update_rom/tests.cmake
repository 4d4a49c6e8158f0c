tarvik_test(update_rom tarvik_update tarvik_imagebuilder)
target_sources(update_rom_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/flash/FlashTestMachine.cpp)
