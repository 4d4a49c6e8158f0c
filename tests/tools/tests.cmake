# The layer check: on the source tree, and on fixture trees (including one that
# it must fail).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layer_check
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-layers.py
                 --root ${CMAKE_SOURCE_DIR})
add_test(NAME layer_check_fixtures
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.py)

# The tools name the project's one version.
foreach(_tool tarvik-machine tarvik-image)
  add_test(NAME ${_tool}_version COMMAND ${_tool} --version)
  string(REPLACE "." "\\." _version "${PROJECT_VERSION}")
  set_tests_properties(${_tool}_version PROPERTIES PASS_REGULAR_EXPRESSION
                                                   "^${_tool} ${_version}\n$")
endforeach()

# cmake --install puts the program, its driver files and the tools into a prefix.
add_test(NAME install_layout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_BINARY_DIR}/install-check -P ${CMAKE_CURRENT_LIST_DIR}/InstallCheck.cmake)
