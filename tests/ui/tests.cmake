tarvik_test(ui tarvik_ui tarvik_app tarvik_res tarvik_imagebuilder)
