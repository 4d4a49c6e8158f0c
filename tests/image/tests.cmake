tarvik_test(image tarvik_image tarvik_imagetool tarvik_package)
# keygen and sign run the built tool, and so do the package tool's refusals.
add_dependencies(image_tests tarvik-image tarvik-package)
target_compile_definitions(image_tests PRIVATE TARVIK_IMAGE_TOOL="$<TARGET_FILE:tarvik-image>"
                           TARVIK_PACKAGE_TOOL="$<TARGET_FILE:tarvik-package>")
