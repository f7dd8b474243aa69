#!/bin/bash
# Makes both packages with cpack into <build folder>/packages, afresh.
#
#   make_packages.sh <build folder>
set -euo pipefail
build=${1:?build folder}
for tool in cpack dpkg-shlibdeps dpkg-deb file; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2 && exit 1; }
done
rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages"
shopt -s nullglob
debs=("$build"/packages/vantiro-viewer_*.deb)
archives=("$build"/packages/vantiro-viewer-*-linux-*.tar.gz)
((${#debs[@]} == 1)) || { echo "FAIL: expected one Debian package, found ${#debs[@]}" >&2 && exit 1; }
((${#archives[@]} == 1)) || { echo "FAIL: expected one archive, found ${#archives[@]}" >&2 && exit 1; }
echo "made ${debs[0]##*/} and ${archives[0]##*/}"
