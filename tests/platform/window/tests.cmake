tarvik_test(window tarvik_platform tarvik_res)
