# Polls of a local HTTP server: bytes transferred and time next to the curl tool,
# and the cost of an image signature check next to a poll.
include(${CMAKE_SOURCE_DIR}/tests/support/servers/servers.cmake)
find_program(TARVIK_BENCH_CURL NAMES curl)
add_executable(watch_bench ${CMAKE_CURRENT_SOURCE_DIR}/watch_bench.cpp)
target_link_libraries(watch_bench PRIVATE tarvik_watch tarvik_imagetool tarvik_test_servers
                      benchmark::benchmark)
target_compile_definitions(watch_bench PRIVATE TARVIK_BENCH_CURL="${TARVIK_BENCH_CURL}")
