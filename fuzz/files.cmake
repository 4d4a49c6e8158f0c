# The notebook's text files: the registry file and the ini files (private
# profile, machine.ini). Their reader sources are compiled into the target so
# that libFuzzer sees their coverage.
set(_files_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
add_executable(registry_ini_fuzz ${CMAKE_SOURCE_DIR}/fuzz/registry_ini_fuzz.cpp
                                 ${CMAKE_SOURCE_DIR}/os/RegFile.cpp
                                 ${CMAKE_SOURCE_DIR}/os/RegKeyPath.cpp
                                 ${CMAKE_SOURCE_DIR}/base/Profile.cpp
                                 ${CMAKE_SOURCE_DIR}/machine/MachineConfig.cpp)
target_include_directories(registry_ini_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(registry_ini_fuzz PRIVATE tarvik_os tarvik_machine)
target_compile_options(registry_ini_fuzz PRIVATE ${_files_fuzz_flags})
target_link_options(registry_ini_fuzz PRIVATE ${_files_fuzz_flags})
