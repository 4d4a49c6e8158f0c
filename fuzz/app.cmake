# Fuzz targets of the start-up parsers. The parser sources are compiled into
# each target so that libFuzzer sees their coverage.
set(_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                -fno-omit-frame-pointer)

add_executable(setting_fuzz ${CMAKE_SOURCE_DIR}/fuzz/setting_fuzz.cpp
                            ${CMAKE_SOURCE_DIR}/app/SettingParser.cpp)
add_executable(cmdline_fuzz ${CMAKE_SOURCE_DIR}/fuzz/cmdline_fuzz.cpp
                            ${CMAKE_SOURCE_DIR}/app/CommandLine.cpp)
# CommandLine.cpp also holds parseCommandLine, which writes the process record.
target_link_libraries(cmdline_fuzz PRIVATE tarvik_core)
foreach(_target setting_fuzz cmdline_fuzz)
  target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${_target} PRIVATE ${_fuzz_flags})
  target_link_options(${_target} PRIVATE ${_fuzz_flags})
endforeach()
