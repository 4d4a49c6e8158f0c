tarvik_test(run tarvik_ui tarvik_res tarvik_imagebuilder)
