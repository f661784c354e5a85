#!/usr/bin/env bash
# Cross-compiles the Windows build with mingw-w64 into build-win and runs its
# GoogleTest suites under Wine through ctest, one ctest test per program (and
# one per case that needs a process of its own), then lists the cases that
# skipped, which ctest does not see. The Wine prefix lives in the build
# folder; its server is started before the tests and stopped after.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
start=$(date +%s)
# Each test writes its GoogleTest report here (hvx_add_test_suite); none is
# left from an earlier run.
rm -rf build-win/gtest-reports

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win -j "$jobs"

export WINEPREFIX="$PWD/build-win/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko installer: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
# A server left running for this prefix is used as it is.
setsid wineserver -p </dev/null >/dev/null 2>&1 || true
setsid wineboot </dev/null >/dev/null 2>&1

status=0
# The service-layer suite talks to the fixture server, a Linux process that a
# Windows program cannot stop: one server serves the whole run and is named in
# HVX_FIXTURE_URL; each test empties its queue and record first.
/usr/bin/python3 tests/fixture/fixture_process.py -- /usr/bin/env "HVX_FIXTURE_URL={url}" \
  ctest --test-dir build-win --output-on-failure -j "$jobs" || status=1
/usr/bin/python3 scripts/list-skipped.py build-win/gtest-reports "the Windows build under Wine" || status=1
echo "Windows build and tests under Wine took $(( $(date +%s) - start )) s"
exit $status
