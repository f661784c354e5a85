#!/usr/bin/env bash
# Builds everything twice (plain Release and Debug with ASan+UBSan) and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"

run_build() {  # run_build <dir> <extra cmake args...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The plain build is the optimised one users build; the sanitizer build keeps
# assertions and debug information.
run_build build-release -DCMAKE_BUILD_TYPE=Release
run_build build-asan -DCMAKE_BUILD_TYPE=Debug -DHVX_SANITIZE=ON -DHVX_BUILD_BENCH=OFF

# Every GoogleTest case writes a report into <build>/gtest-reports; the skipped
# ones are listed after each run, and again at the end of the log.
skipped() {  # skipped <build dir> <what ran>
  /usr/bin/python3 scripts/list-skipped.py "$1/gtest-reports" "$2"
}

status=0
echo "== tests (plain build)"
rm -rf build-release/gtest-reports
ctest --test-dir build-release --output-on-failure -j "$jobs" || status=1
skipped build-release "the plain build" || status=1
echo "== tests (ASan+UBSan build)"
rm -rf build-asan/gtest-reports
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1
skipped build-asan "the ASan+UBSan build" || status=1

# Further checks (fuzzers, peer suites) drop a script here.
for extra in scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  bash "$extra" || status=1
done

echo "== skipped cases of the whole run"
skipped build-release "the plain build" || status=1
skipped build-asan "the ASan+UBSan build" || status=1
if [ -d build-win/gtest-reports ]; then
  skipped build-win "the Windows build under Wine" || status=1
fi
exit $status
