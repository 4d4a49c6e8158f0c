# The packaged program, driven through standard input on the console desktop.
tarvik_test(e2e tarvik_package tarvik_imagebuilder tarvik_machine tarvik_os)
if(TARGET tarvik_shipped AND TARGET e2e_tests)
  add_dependencies(e2e_tests tarvik_shipped)
  target_compile_definitions(e2e_tests PRIVATE TARVIK_PROGRAM_FILE="${TARVIK_SHIPPED_PROGRAM}")
endif()
# "tarvik-machine show" tells whether the notebook still boots.
if(TARGET e2e_tests)
  add_dependencies(e2e_tests tarvik-machine)
endif()
