#!/usr/bin/env bash
# Installs every Debian 12 package the game, its tests, tools, benchmarks and
# fuzz targets need. Only what is missing is installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  clang clang-format libclang-rt-14-dev lld
  libglfw3-dev libepoxy-dev libgl1-mesa-dri libgles-dev libegl-dev
  libbox2d-dev libopenal-dev libopenal1 libcurl4-openssl-dev
  # The trust store the HTTPS client verifies creature servers against; a
  # minimal root has none.
  ca-certificates
  nlohmann-json3-dev libpugixml-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  fonts-dejavu-core zenity openssl python3 lua5.4
  libvorbis-dev vorbis-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
