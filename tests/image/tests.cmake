tarvik_test(image tarvik_image tarvik_imagetool tarvik_package)
# keygen and sign run the built tool.
add_dependencies(image_tests tarvik-image)
target_compile_definitions(image_tests PRIVATE TARVIK_IMAGE_TOOL="$<TARGET_FILE:tarvik-image>")
