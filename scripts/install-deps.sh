#!/usr/bin/env bash
# Installs every Debian package that building, testing and running QzMIDI Tools needs.
# Idempotent: does nothing when all packages are present. With the argument "fuzz" it also
# installs what `make fuzz` needs: Debian's clang and its libFuzzer runtime.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake make pkg-config ccache clang-format
  juce-modules-source
  libasound2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth fonts-dejavu-core
)
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
