tarvik_test(app tarvik_app tarvik_os)
# The program tests run the built program.
if(TARGET Tarvik AND TARGET app_tests)
  add_dependencies(app_tests Tarvik)
  target_compile_definitions(app_tests PRIVATE TARVIK_PROGRAM_FILE="$<TARGET_FILE:Tarvik>")
endif()
