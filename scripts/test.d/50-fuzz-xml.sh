#!/usr/bin/env bash
# Builds the XML parser fuzz target with clang (libFuzzer, ASan, UBSan) and
# runs it for about a minute on a copy of the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/fuzz-common.sh

fuzz_build hvxXmlFuzz
fuzz_run hvxXmlFuzz xml 60 fuzz/corpus-work/
