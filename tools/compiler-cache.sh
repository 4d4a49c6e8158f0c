# Sourced by the set-up scripts: every build directory they configure compiles
# through ccache when it is installed (a first configure picks the launcher up
# from these variables; a variable already set is kept).
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
