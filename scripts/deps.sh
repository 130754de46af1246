#!/bin/sh
# Installs the Debian packages one kind of work needs, when they are missing:
#
#   scripts/deps.sh build     build and run tarnset and TVKLIST (make run, make install)
#   scripts/deps.sh test      build, and what the suite runs (make test, make test-asan)
#   scripts/deps.sh fuzz      build, and clang with its libFuzzer runtime (make fuzz)
#   scripts/deps.sh bench     build, Google Benchmark, and the peers measured beside us (make bench)
#   scripts/deps.sh package   build, and what makes and checks the .deb (make deb)
#
# As root it installs them with apt-get; otherwise it prints the one
# `sudo apt-get install ...` line and fails.
set -eu

BUILD="cmake ninja-build g++ pkg-config make libsdl2-dev libiso9660-dev libcdio-dev libblkid-dev nlohmann-json3-dev"
# The suite: GoogleTest, libvterm as its terminal, groff for the manual
# pages, genisoimage for ISO images, DOSBox and nasm for the DOS probe, GNU
# screen for the terminal tests, locales for the Latin-1 terminal test's
# locale, clang-tidy for the function-size check.
TEST="libgtest-dev libgmock-dev libvterm-dev groff-base genisoimage dosbox nasm screen locales clang-tidy"
# dialog and less are the programs the benchmarks compare with.
BENCH="libvterm-dev libbenchmark-dev dialog less"
# dpkg-buildflags (dpkg-dev), dpkg-shlibdeps (dpkg-dev, which needs file), lintian.
PACKAGE="dpkg-dev file lintian"

set_name=${1:-test}
case $set_name in
  build) pkgs=$BUILD ;;
  test) pkgs="$BUILD $TEST" ;;
  fuzz) pkgs="$BUILD libvterm-dev clang" ;;
  bench) pkgs="$BUILD $BENCH" ;;
  package) pkgs="$BUILD $PACKAGE" ;;
  *)
    echo "usage: $0 build|test|fuzz|bench|package" >&2
    exit 2
    ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# libFuzzer's runtime is packaged per clang version: the version of the
# clang installed, or of the one the clang package would bring.
clang_runtime() {
  v=""
  if command -v clang >/dev/null 2>&1; then
    v=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
  fi
  if [ -z "$v" ]; then
    v=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  fi
  [ -n "$v" ] && echo "libclang-rt-$v-dev"
}

missing() {
  out=""
  for p in "$@"; do installed "$p" || out="$out $p"; done
  echo "$out"
}

need=$(missing $pkgs)
if [ "$set_name" = fuzz ] && rt=$(clang_runtime); then need="$need$(missing "$rt")"; fi
[ -z "$need" ] && exit 0

if [ "$(id -u)" != 0 ]; then
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install$need"
  [ "$set_name" = fuzz ] && ! installed clang && echo "then run this again for clang's libFuzzer runtime"
  exit 1
fi
echo "Installing:$need"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $need
if [ "$set_name" = fuzz ]; then
  rt=$(clang_runtime) || { echo "no clang version found for its libFuzzer runtime" >&2; exit 1; }
  installed "$rt" || apt-get install -y -qq --no-install-recommends "$rt"
fi
