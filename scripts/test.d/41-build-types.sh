#!/usr/bin/env bash
# Builds, without running their tests, the build types that the other steps
# do not build: Windows Release and Debug, Linux Debug without sanitizers and
# Linux RelWithDebInfo. The optimisation level decides what the compiler
# inlines, and so what a DLL must export and which warnings -Werror stops at;
# every type has to configure, compile and link. The compiler cache is shared
# with the other steps.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
start=$(date +%s)

status=0
build() {  # build <dir> <cmake args...>
  local dir=$1; shift
  echo "== $dir"
  if ! cmake -S . -B "$dir" -G Ninja -DHVX_BUILD_BENCH=OFF "$@" >/dev/null || ! cmake --build "$dir" -j "$jobs"; then
    echo "$dir does not build"
    status=1
  fi
}

windows=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
build build-win-release "${windows[@]}" -DCMAKE_BUILD_TYPE=Release
build build-win-debug "${windows[@]}" -DCMAKE_BUILD_TYPE=Debug
build build-debug -DCMAKE_BUILD_TYPE=Debug
build build-relwithdebinfo -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "Build types took $(( $(date +%s) - start )) s"
exit $status
