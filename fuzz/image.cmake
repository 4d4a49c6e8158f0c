# Image identification, verification and keeping on arbitrary bytes. The image
# sources are compiled into the target so that libFuzzer sees their coverage.
set(_image_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
file(GLOB _image_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/image/*.cpp)
add_executable(image_fuzz ${CMAKE_SOURCE_DIR}/fuzz/image_fuzz.cpp ${_image_fuzz_sources})
target_include_directories(image_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(image_fuzz PRIVATE tarvik_imagebuilder tarvik_core tarvik_os)
target_compile_options(image_fuzz PRIVATE ${_image_fuzz_flags})
target_link_options(image_fuzz PRIVATE ${_image_fuzz_flags})
