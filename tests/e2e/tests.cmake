# The packaged program, driven through standard input on the console desktop.
tarvik_test(e2e tarvik_package tarvik_imagebuilder tarvik_machine tarvik_platform)
if(TARGET Tarvik AND TARGET e2e_tests)
  add_dependencies(e2e_tests Tarvik)
  target_compile_definitions(e2e_tests PRIVATE TARVIK_PROGRAM_FILE="$<TARGET_FILE:Tarvik>")
endif()
