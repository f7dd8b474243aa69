#!/bin/bash
# The desktop entries, the AppStream metainfo and the manual page pass their validators
# without errors or warnings; the metainfo has what software centres show; the metainfo's newest release, the manual page and the README's
# package names carry the program's version.
#
#   validate.sh <packaging folder> <program version>
set -euo pipefail
folder=${1:?packaging folder}
version=${2:?program version}
for tool in desktop-file-validate appstreamcli groff man; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2 && exit 1; }
done
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# desktop-file-utils 0.26 (Debian 12) knows the entry format up to 1.4 and reports the 1.5 key
# SingleMainWindow as an unknown key; newer validators accept it. That one line is expected.
known_old_validator_line='error: file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"'
entry=com.vantiro.Viewer.desktop
report=$(desktop-file-validate "$folder/$entry" 2>&1) || true
report=$(grep -vF "$entry: $known_old_validator_line" <<<"$report" || true)
[[ -z "$report" ]] || fail "desktop-file-validate $entry: $report"

report=$(appstreamcli validate --no-net --pedantic --no-color \
    "$folder/com.vantiro.Viewer.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $report"
# Errors (E:) and warnings (W:) fail; only pedantic remarks (P:) and information (I:) may stay.
if grep -E '^[EW]: ' <<<"$report"; then
    fail "appstreamcli reports errors or warnings"
fi

# What the large software centres look for: a summary that fits their tiles (at most 35
# characters in every language), the developer, brand colours for light and dark, the content
# rating, and the controls and screen the program needs.
metainfo="$folder/com.vantiro.Viewer.metainfo.xml"
report=$(python3 - "$metainfo" <<'PYTHON'
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
for summary in root.findall("summary"):
    if len(summary.text or "") > 35:
        print(f"summary longer than 35 characters: {summary.text}")
wanted = {
    "developer with an id and a name": "developer[@id]/name",
    "light brand colour": "branding/color[@scheme_preference='light']",
    "dark brand colour": "branding/color[@scheme_preference='dark']",
    "content rating": "content_rating",
    "keyboard control": "supports/control[.='keyboard']",
    "display length": "requires/display_length",
    "a description of every release": "releases/release",
}
for what, path in wanted.items():
    if root.find(path) is None:
        print(f"no {what}")
for release in root.findall("releases/release"):
    if not release.get("date") or release.find("description") is None:
        print(f"release {release.get('version')} without a date or a description")
for screenshot in root.findall("screenshots/screenshot"):
    if screenshot.find("caption") is None:
        print("a screenshot without a caption")
PYTHON
)
[[ -z "$report" ]] || fail "metainfo: $report"

# The manual page through groff with all warnings, and through man as a user reads it.
report=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$folder/vantiro-viewer.1" 2>&1) || true
[[ -z "$report" ]] || fail "groff: $report"
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$folder/vantiro-viewer.1" 2>&1 \
    >/dev/null) || true
[[ -z "$report" ]] || fail "man: $report"
# Every switch of the program's help text is in the manual page.
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$folder/vantiro-viewer.1" 2>/dev/null)
for switch in /autorun --autorun /minimized --minimized -h --help --version VANTIRO_BASE_URL \
    XDG_CONFIG_HOME vantiro.ini; do
    grep -qF -- "$switch" <<<"$page" || fail "the manual page does not mention $switch"
done

# One version everywhere: the one of the build (the root CMakeLists.txt's project()).
newest=$(grep -m1 -oP '<release version="\K[^"]+' "$folder/com.vantiro.Viewer.metainfo.xml" || true)
[[ "$newest" == "$version" ]] || fail "the metainfo's newest release is \"$newest\", not $version"
header=$(grep -m1 '^\.TH ' "$folder/vantiro-viewer.1")
[[ "$header" == *"\"Vantiro Viewer $version\""* ]] ||
    fail "the manual page's header names another version: $header"
while read -r named; do
    [[ "$named" == "$version" ]] || fail "README.md names a package of version $named, not $version"
done < <(grep -oP 'vantiro-viewer[_-]\K[0-9]+(\.[0-9]+)+' "$folder/../README.md")

((failed == 0)) && echo "desktop entries, metainfo and manual page: valid, of version $version"
exit "$failed"
