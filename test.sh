#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

tools/setup.sh
# The handheld's decimal routines: the committed image must be the assembled source.
tools/bcd_image.sh --check

source tools/suite.sh
jobs=$(nproc)
tlx_configure build/test
tlx_build build/test "$jobs"
tlx_suite build/test "$jobs"
