#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when something is missing.
# Runs as root or through sudo; does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang lld libclang-rt-14-dev pkg-config
  zlib1g-dev libpng-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-multimedia-dev libgl-dev fonts-noto-cjk
  angelscript-dev libangelscript-addon2.35.1
  xvfb xauth xdotool xclip imagemagick x11-utils x11-xkb-utils libxcb1-dev openbox
  libpixman-1-dev libmypaint-dev python3-psd-tools pngcheck
)
packages+=("$@")

# One dpkg-query for the whole list: a query costs a good part of a second on a busy machine,
# and ./run of a built tree pays it on every start. A package dpkg does not know is left out of
# the answer (and makes dpkg-query end with status 1).
declare -A installed=()
while read -r name want ok state; do
  [ "$want $ok $state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
