# Sourced by the build scripts: where ccache is installed, compiles go through
# it, with paths taken relative to the repository so that another clone of it
# on the same machine reuses what an earlier build compiled. Sets `launcher`.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
