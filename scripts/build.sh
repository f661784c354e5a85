#!/usr/bin/env bash
# Installs missing packages and builds every library, test and benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

# First call: the example lists the databases and tables of the fixture
# server's small sample database on a free loopback port.
port_file=$(mktemp)
rm -f "$port_file"
/usr/bin/python3 tests/fixture/fixture_server.py --port-file "$port_file" >/dev/null &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 200); do [ -s "$port_file" ] && break; sleep 0.05; done
[ -s "$port_file" ] || { echo "fixture server did not start" >&2; exit 1; }
echo "== build/bin/list_tables http://127.0.0.1:$(cat "$port_file")/svc"
build/bin/list_tables "http://127.0.0.1:$(cat "$port_file")/svc"
