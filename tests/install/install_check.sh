#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds and runs the consumer
# programs of consumer/ against that prefix alone: once through
# find_package(hvx), once through pkg-config. Run by ctest (tests/install).
#
# Environment: HVX_BUILD_DIR, HVX_SOURCE_DIR, HVX_CMAKE, HVX_GENERATOR, CC,
# CXX, and HVX_CONSUMER_FLAGS (compile and link flags the consumers need, the
# sanitizers of a sanitized build).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
flags=${HVX_CONSUMER_FLAGS:-}
# Nothing but the installed tree may serve the consumers.
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

work=$(mktemp -d "${TMPDIR:-/tmp}/hvx-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "== install into $prefix"
"$HVX_CMAKE" --install "$HVX_BUILD_DIR" --prefix "$prefix" >/dev/null

core=$(find "$prefix" -name libhvxCore.so -print -quit)
[ -n "$core" ] || { echo "FAIL: libhvxCore.so not installed" >&2; exit 1; }
libdir=$(dirname "$core")
includedir=$prefix/include/hvx

echo "== no internal header is installed"
while IFS= read -r internal; do
  [ ! -e "$includedir/$(basename "$internal")" ] || fail "internal header installed: $internal"
done < <(cd "$HVX_SOURCE_DIR" && find . -path ./build\* -prune -o -path '*/internal/*' -name '*.h' -print)

echo "== every installed C++ header compiles with the installed include folder alone"
all=$work/all_headers.cpp
for header in "$includedir"/*.h; do
  # The C interface is a C header; the C consumer compiles it.
  case $(basename "$header") in hvxtkKXServiceLayerCAPI.h) continue ;; esac
  echo "#include \"$(basename "$header")\""
done > "$all"
"$CXX" -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I"$includedir" "$all" || fail "installed headers do not compile"

expected_cpp="record HVX_SAMPLE_ALLOYS:42, 2 wide characters, session ready"
expected_c="record HVX_SAMPLE_ALLOYS:42"

# check <what> <program> <expected output>: runs the program and checks that
# every toolkit library it loads comes from the prefix.
check() {
  local what=$1 program=$2 expected=$3 output
  if ! output=$("$program"); then
    fail "$what: $program failed"
  elif [ "$output" != "$expected" ]; then
    fail "$what: printed '$output', expected '$expected'"
  fi
  local outside
  outside=$(ldd "$program" | grep -E 'libhvx' | grep -v -F "$libdir/" || true)
  [ -z "$outside" ] || fail "$what: toolkit libraries not found in the prefix: $outside"
  echo "$what: $output"
}

echo "== find_package(hvx)"
"$HVX_CMAKE" -S "$here/consumer" -B "$work/cmake" -G "$HVX_GENERATOR" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
if "$HVX_CMAKE" --build "$work/cmake" >/dev/null; then
  check "find_package C++" "$work/cmake/consumer" "$expected_cpp"
  check "find_package C" "$work/cmake/consumer_c" "$expected_c"
else
  fail "consumer project does not build against the package file"
fi

echo "== pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
# The program names only its own libraries; each library finds the ones it
# builds on beside itself.
# shellcheck disable=SC2046,SC2086
if "$CXX" -std=c++17 $flags "$here/consumer/consumer.cpp" -o "$work/pc_consumer" \
     $(pkg-config --cflags --libs hvxCore hvxtkKXServiceLayer) -Wl,-rpath,"$libdir"; then
  check "pkg-config C++" "$work/pc_consumer" "$expected_cpp"
else
  fail "C++ consumer does not build with pkg-config"
fi
# shellcheck disable=SC2046,SC2086
if "$CC" -std=c99 $flags "$here/consumer/consumer_c.c" -o "$work/pc_consumer_c" \
     $(pkg-config --cflags --libs hvxtkKXServiceLayerCAPI) -Wl,-rpath,"$libdir"; then
  check "pkg-config C" "$work/pc_consumer_c" "$expected_c"
else
  fail "C consumer does not build with pkg-config"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "installed tree works"
