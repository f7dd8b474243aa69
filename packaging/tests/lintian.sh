#!/bin/bash
# Lintian finds neither errors nor warnings in the Debian package.
#
#   lintian.sh <packages folder>
set -euo pipefail
command -v lintian >/dev/null ||
    { echo "lintian is missing (scripts/install-deps.sh installs it)" >&2 && exit 1; }
deb=$(echo "${1:?packages folder}"/vantiro-viewer_*.deb)
[[ -f "$deb" ]] || { echo "FAIL: no Debian package in $1" >&2 && exit 1; }
# Information tags are listed for the log; they do not fail.
lintian --display-info --fail-on error,warning "$deb"
echo "lintian: no errors or warnings in ${deb##*/}"
