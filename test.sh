#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

tools/setup.sh
# The handheld's decimal routines: the committed image must be the assembled source.
tools/bcd_image.sh --check

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DTLX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build/test -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
