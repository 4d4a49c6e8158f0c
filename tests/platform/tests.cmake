tarvik_test(platform tarvik_platform)
