#!/bin/sh
# Installs the Debian packages the build and the tests need, when they are missing.
PKGS="cmake ninja-build g++ pkg-config make libgtest-dev libgmock-dev libbenchmark-dev \
libsdl2-dev libiso9660-dev libcdio-dev libblkid-dev libvterm-dev nlohmann-json3-dev groff-base genisoimage dosbox nasm \
screen clang libclang-rt-14-dev clang-tidy dpkg-dev"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install$missing"
  exit 1
fi
