# Installs the build into a fresh prefix and checks that the program, the
# driver files beside it and the tools are there.
# Usage: cmake -DBUILD_DIR=... -DPREFIX=... -P InstallCheck.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE _result OUTPUT_QUIET)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${_result}")
endif()
foreach(_file Tarvik flash.sys TKVXD.VXD tarvik-machine tarvik-image tarvik-package)
  if(NOT EXISTS ${PREFIX}/bin/${_file})
    message(FATAL_ERROR "not installed: bin/${_file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
