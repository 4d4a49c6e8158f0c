# Many notebooks polling one nginx site on a virtual clock (not a test: run it
# by hand, build/bench/fleet_bench [notebooks]).
include(${CMAKE_SOURCE_DIR}/tests/support/servers/servers.cmake)
find_program(TARVIK_BENCH_NGINX NAMES nginx HINTS /usr/sbin)
if(NOT TARVIK_BENCH_NGINX)
  set(TARVIK_BENCH_NGINX nginx)
endif()
add_executable(fleet_bench ${CMAKE_CURRENT_SOURCE_DIR}/fleet_bench.cpp)
target_link_libraries(fleet_bench PRIVATE tarvik_watch tarvik_test_servers)
target_compile_definitions(fleet_bench PRIVATE TARVIK_BENCH_NGINX="${TARVIK_BENCH_NGINX}")
