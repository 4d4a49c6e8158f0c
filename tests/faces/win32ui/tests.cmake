if(TARGET tarvik_win32ui)
  tarvik_test(win32ui tarvik_win32ui tarvik_res)
endif()
