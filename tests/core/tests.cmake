tarvik_test(core tarvik_core tarvik_res)
