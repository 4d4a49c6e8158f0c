tarvik_test(core tarvik_core)
