tarvik_test(dialogs tarvik_ui tarvik_res)
