#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev qt6-base-dev libusb-1.0-0-dev libmpfr-dev
  binutils-sh4-linux-gnu ccache lld
  python3-numpy python3-scipy python3-mpmath python3-sympy libgsl-dev libquantlib0-dev libeigen3-dev
  fonts-dejavu-core
  desktop-file-utils shared-mime-info
  # Only tools/cas_vs_maxima.py uses these (the peer of the engine's benchmark); no test does.
  maxima maxima-share
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
