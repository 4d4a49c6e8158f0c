tarvik_test(window tarvik_window tarvik_res)
