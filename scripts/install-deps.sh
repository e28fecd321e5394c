#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test TobinRun.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format libclang-rt-14-dev lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libturbojpeg0-dev libsdl2-dev libffi-dev imagemagick
  libcurl4-openssl-dev libssl-dev openssl
  libimgui-dev libgl-dev libgl1-mesa-dri xvfb xauth fonts-ipafont-gothic
  fonts-ipafont-mincho libfreetype-dev libfontconfig-dev
  libvorbis-dev libogg-dev sox vorbis-tools
  libegl-dev libegl1 libegl-mesa0 xdotool x11-utils openbox python3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
