# Sourced by the fuzz steps in scripts/test.d (from the repo root): builds
# libFuzzer targets with clang (ASan, UBSan) and runs one on a copy of its
# seed corpus. HVX_FUZZ_BUILD names another build folder than build-fuzz.

export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
fuzz_build_dir="${HVX_FUZZ_BUILD:-build-fuzz}"

fuzz_build() {  # fuzz_build <target...>
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHVX_BUILD_FUZZ=ON -DHVX_BUILD_TESTS=OFF -DHVX_BUILD_BENCH=OFF >/dev/null
  cmake --build "$fuzz_build_dir" --target "$@" -j "$(nproc)"
}

fuzz_run() {  # fuzz_run <target> <corpus> <seconds> [artifact prefix]
  local target=$1 corpus=$2 seconds=$3 prefix=${4:-fuzz/corpus-work/$2-}
  # The fuzzer adds what it finds to its corpus folder; keep the seeds clean.
  local work=fuzz/corpus-work/$corpus
  rm -rf "$work"
  mkdir -p "$work"
  cp fuzz/corpus/"$corpus"/* "$work"/
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzz_build_dir"/bin/"$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$prefix" -print_final_stats=1 "$work"
}
