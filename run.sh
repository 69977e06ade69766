#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"

tools/setup.sh

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLX_TESTS=OFF
cmake --build build/run -j "$(nproc)"

program=build/run/app/tlexchange
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "The handheld software libraries are built; the exchange program is not built yet."
