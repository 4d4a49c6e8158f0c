tarvik_test(os tarvik_os)
