#!/usr/bin/env bash
# Builds the XML parser fuzz target with clang (libFuzzer, ASan, UBSan) and
# runs it for about a minute on a copy of the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."

export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHVX_BUILD_FUZZ=ON -DHVX_BUILD_TESTS=OFF -DHVX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target hvxXmlFuzz -j "$jobs"

# The fuzzer adds what it finds to its corpus folder; keep the seeds clean.
work=fuzz/corpus-work/xml
rm -rf "$work"
mkdir -p "$work"
cp fuzz/corpus/xml/* "$work"/

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-fuzz/bin/hvxXmlFuzz -max_total_time=60 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=fuzz/corpus-work/ -print_final_stats=1 "$work"
