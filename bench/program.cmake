# A whole programming run on the NT route against the simulated notebook, on a
# real clock: process CPU time next to wall time.
add_executable(program_bench ${CMAKE_CURRENT_SOURCE_DIR}/program_bench.cpp)
target_link_libraries(program_bench PRIVATE tarvik_ui tarvik_res tarvik_machine tarvik_imagebuilder
                      benchmark::benchmark)
