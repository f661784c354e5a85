#!/usr/bin/env bash
# Builds the libraries and the threaded test programs with ThreadSanitizer in
# build-tsan and runs them: calls of several threads through one session, on
# the C++ road and through the flat C interface, must race on nothing. Only
# those programs and what they link are built.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
start=$(date +%s)
programs=(hvxtkKXServiceLayerThreadTests hvxCAPIThreadTests)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHVX_SANITIZE_THREAD=ON \
  -DHVX_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan --target "${programs[@]}" -j "$jobs"

# The first report ends the run with a failure.
status=0
for program in "${programs[@]}"; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "build-tsan/bin/$program" || status=1
done
echo "ThreadSanitizer build and run took $(( $(date +%s) - start )) s"
exit $status
