#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: asks apt only when something is missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-locale-dev zlib1g-dev libssl-dev uuid-dev
  python3 openssl gzip nginx nginx-light python3-websockets python3-spyne python3-lxml
  clang libclang-rt-14-dev
  libpugixml-dev librapidxml-dev libcurl4-openssl-dev
  # the gSOAP peer of bench/peers: wsdl2h, soapcpp2 and libgsoap++
  gsoap libgsoap-dev
  # Windows build: mingw-w64 cross compiler, zlib for it, GoogleTest sources, Wine
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
