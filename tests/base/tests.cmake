tarvik_test(base tarvik_os)
