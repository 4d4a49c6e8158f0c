add_executable(image_bench ${CMAKE_CURRENT_LIST_DIR}/image_bench.cpp)
target_link_libraries(image_bench PRIVATE tarvik_image tarvik_imagebuilder benchmark::benchmark)
