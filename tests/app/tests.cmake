tarvik_test(app tarvik_app tarvik_platform)
