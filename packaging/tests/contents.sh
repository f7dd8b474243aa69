#!/bin/bash
# What each package holds, file by file, and that the programs in both answer without a
# display.
#
#   contents.sh <packages folder>
set -euo pipefail
packages=${1:?packages folder}
deb=$(echo "$packages"/vantiro-viewer_*.deb)
archive=$(echo "$packages"/vantiro-viewer-*-linux-*.tar.gz)
work=$(mktemp -d "${TMPDIR:-/tmp}/vantiro-contents.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

expected_deb=(
    ./usr/bin/vantiro-viewer
    ./usr/share/applications/com.vantiro.Viewer.desktop
    ./usr/share/doc/vantiro-viewer/README.md
    ./usr/share/doc/vantiro-viewer/changelog.gz
    ./usr/share/doc/vantiro-viewer/copyright
    ./usr/share/icons/hicolor/scalable/apps/com.vantiro.Viewer.svg
    ./usr/share/man/man1/vantiro-viewer.1.gz
    ./usr/share/metainfo/com.vantiro.Viewer.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected_deb+=("./usr/share/icons/hicolor/${size}x$size/apps/com.vantiro.Viewer.png")
done
found=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
wanted=$(printf '%s\n' "${expected_deb[@]}" | sort)
[[ "$found" == "$wanted" ]] || fail "Debian package files differ: $(diff <(echo "$wanted") <(echo "$found") || true)"
[[ "$(dpkg-deb -f "$deb" Section)" == net ]] || fail "Section is not net"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "no Qt dependency found by dpkg-shlibdeps"
# Nothing starts at login for every user: the user's own check box writes an entry.
if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q conffiles; then
    fail "the package has conffiles: $(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libqt6sql6-sqlite' || fail "no dependency on the SQLite driver of Qt SQL"
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' || fail "no dependency on Qt's translations"

dpkg-deb -x "$deb" "$work/root"
for size in 16 48 512; do
    png="$work/root/usr/share/icons/hicolor/${size}x$size/apps/com.vantiro.Viewer.png"
    [[ "$(file -b "$png")" == "PNG image data, $size x $size, 8-bit/color RGBA, non-interlaced" ]] ||
        fail "icon $size: $(file -b "$png")"
done

name=$(basename "$archive" .tar.gz)
found=$(tar -tzf "$archive" | grep -v '/$' | sort)
wanted=$(printf '%s\n' "$name/LICENSE" "$name/README.md" "$name/vantiro-viewer")
[[ "$found" == "$wanted" ]] || fail "archive files differ: $(diff <(echo "$wanted") <(echo "$found") || true)"
tar -xzf "$archive" -C "$work"

for program in "$work/root/usr/bin/vantiro-viewer" "$work/$name/vantiro-viewer"; do
    version=$(env -i PATH=/usr/bin:/bin HOME="$work" "$program" --version) ||
        fail "$program --version failed"
    [[ "$version" == "Vantiro Viewer "* ]] || fail "$program --version printed \"$version\""
done
# The two builds differ: only the archive's may replace itself.
cmp -s "$work/root/usr/bin/vantiro-viewer" "$work/$name/vantiro-viewer" &&
    fail "the Debian package and the archive hold the same program"

((failed == 0)) && echo "both packages hold what they should"
exit "$failed"
