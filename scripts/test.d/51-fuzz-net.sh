#!/usr/bin/env bash
# Builds the fuzz targets for the code that reads bytes from the network (the
# HTTP client's answer road and WebSocket frame receiving) with clang
# (libFuzzer, ASan, UBSan) and runs each for about 30 seconds on a copy of its
# seed corpus. Reuses the build-fuzz folder that 50-fuzz-xml.sh configures.
set -euo pipefail
cd "$(dirname "$0")/../.."

export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHVX_BUILD_FUZZ=ON -DHVX_BUILD_TESTS=OFF -DHVX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target hvxHttpAnswerFuzz hvxWsFrameFuzz -j "$jobs"

run() {
  local target=$1 corpus=$2 max_len=$3
  # The fuzzer adds what it finds to its corpus folder; keep the seeds clean.
  local work=fuzz/corpus-work/$corpus
  rm -rf "$work"
  mkdir -p "$work"
  cp fuzz/corpus/"$corpus"/* "$work"/
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build-fuzz/bin/"$target" -max_total_time=30 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=fuzz/corpus-work/"$corpus"- -print_final_stats=1 "$work"
}

# Both run even when the first finds something.
status=0
run hvxHttpAnswerFuzz http 8192 || status=1
run hvxWsFrameFuzz ws 8192 || status=1
exit $status
