tarvik_test(qt tarvik_qt tarvik_res)
