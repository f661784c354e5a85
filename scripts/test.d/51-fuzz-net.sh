#!/usr/bin/env bash
# Builds the fuzz targets for the code that reads bytes from the network (the
# HTTP client's answer road and WebSocket frame receiving) with clang
# (libFuzzer, ASan, UBSan) and runs each for about 30 seconds on a copy of its
# seed corpus, in the build folder that 50-fuzz-xml.sh uses.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/fuzz-common.sh

fuzz_build hvxHttpAnswerFuzz hvxWsFrameFuzz

# Both run even when the first finds something.
status=0
fuzz_run hvxHttpAnswerFuzz http 30 || status=1
fuzz_run hvxWsFrameFuzz ws 30 || status=1
exit $status
