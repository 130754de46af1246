#!/bin/sh
# The Debian package of a build directory, checked as a packager would:
#   check_package.sh CPACK BUILD_DIR OUT_DIR
# cpack makes it in OUT_DIR (with a maintainer that is plainly a test's),
# lintian must find no error and no warning, SDL must be recommended and not
# depended on. Exit 77 (skipped) where lintian is not installed.
set -eu
cpack=$1 build=$2 out=$3
for tool in lintian dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package check skipped: $tool is not installed (scripts/deps.sh package installs it)"
    exit 77
  fi
done
rm -rf "$out"
"$cpack" --config "$build/CPackConfig.cmake" -B "$out" \
  -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=TARNSET package check <check@tarnset.invalid>" >"$out.log" 2>&1 ||
  { cat "$out.log"; exit 1; }
deb=$(ls "$out"/tarnset_*.deb)
status=0
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
case $depends in *libsdl2*) echo "Depends names SDL: $depends"; status=1 ;; esac
case $recommends in *libsdl2-2.0-0*) ;; *) echo "Recommends lacks libsdl2-2.0-0: $recommends"; status=1 ;; esac
lintian --fail-on error,warning -EvIL +pedantic "$deb" || status=1
exit $status
