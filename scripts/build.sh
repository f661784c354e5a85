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
/usr/bin/python3 tests/fixture/fixture_process.py -- build/bin/list_tables "{url}"

# Second call: a text search of the sample alloys and the export of the
# first hits' values.
/usr/bin/python3 tests/fixture/fixture_process.py -- build/bin/search_export "{url}" Sample_Alloys HX

# Third call: the Python sample does the same through the flat C interface.
/usr/bin/python3 tests/fixture/fixture_process.py -- /usr/bin/python3 examples/capi_sample.py "{url}" Sample_Alloys HX \
  --library build/lib/libhvxtkKXServiceLayerCAPI.so
