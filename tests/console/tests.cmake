tarvik_test(console tarvik_console tarvik_res)
