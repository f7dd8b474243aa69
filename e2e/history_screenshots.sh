#!/bin/bash
# The README's pictures of the history of reports, taken from the real program under Xvfb
# against the reference service's history demo, with eight days of history filled in first:
#   docs/trend-column.png   the General Summary with the trend column
#   docs/trend-chart.png    the chart of the first site's first row ("Show Trend")
#   docs/smart-alert.png    a smart alert: the first site stopped counting three hours ago
#
#   e2e/history_screenshots.sh [build folder]      (run by hand after a build)
# The build folder needs vantiro-viewer, vantiro-devserver, vantiro-history-backfill and the
# e2e tools. The clock is the machine's; the pictures look best in the afternoon, which TZ may
# make it (for example TZ=Etc/GMT-6 at 08:00 UTC).

set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
export VANTIRO_E2E_VIEWER="$build/src/app/vantiro-viewer"
export VANTIRO_E2E_SERVER="$build/tools/devserver/vantiro-devserver"
export VANTIRO_E2E_INI="$build/e2e/vantiro-e2e-ini"
export VANTIRO_E2E_TRAY_PROBE="$build/e2e/vantiro-e2e-tray-probe"
export VANTIRO_E2E_ARTIFACTS="$build/e2e-artifacts"
backfill="$build/tools/backfill/vantiro-history-backfill"

# shellcheck source=lib.sh
source "$here/lib.sh"

chart_window() {
    xdotool search --onlyvisible --name '^Trend of ' 2>/dev/null | head -n 1 || true
}

chart_shown() {
    [[ -n "$(chart_window)" ]]
}

trends_shown() {
    grep -q 'report kept:' "$E2E_WORK/viewer.err"
}

silent_from=$(($(date +%s) - 3 * 3600))
"$backfill" --history "$(dirname "$E2E_SETTINGS")/history.sqlite" --account demo --days 8 \
    --silent-from "$silent_from" >/dev/null

start_display
# The program's clock in the same zone as the service's and the filled-in history's.
X_ENV+=("TZ=${TZ:-UTC}")
start_tray
start_server --history-demo --silent-from "$silent_from"
ini_set Account Username demo
ini_set Account Password demo
"$VANTIRO_E2E_INI" write-bool "$E2E_SETTINGS" Settings summaryalert 0
"$VANTIRO_E2E_INI" write-bool "$E2E_SETTINGS" Settings smartalerts 1
printf '[Layout]\nmfl=0\nmft=0\n[Site.www.example.com]\nexpanded=1\n' >>"$E2E_SETTINGS"
# shellcheck disable=SC2034 # read by start_viewer
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.history.debug=true"
start_viewer
wait_for 20 "the keyring information box" box_shown '^Vantiro Viewer$'
dismiss_box '^Vantiro Viewer$' >/dev/null
wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
wait_for 20 "the history to keep the report" trends_shown
wait_for 20 "the smart alert" alert_shown
picture_of_alert "$root/docs/smart-alert.png"
window=$(main_window)
import -window "$window" "$root/docs/trend-column.png"

# The first site's first row, then its context menu's "Show Trend".
xdotool windowfocus --sync "$window"
xdotool key Home Down
xdotool key Menu
sleep 0.3
xdotool key t
wait_for 10 "the trend chart" chart_shown
sleep 0.5
# The pointer on the first chart, two thirds along: its read-out shows in the caption.
chart=$(chart_window)
eval "$(xdotool getwindowgeometry --shell "$chart")"
xdotool mousemove $((X + WIDTH / 3)) $((Y + HEIGHT / 3))
sleep 0.3
import -window "$chart" "$root/docs/trend-chart.png"
log "docs/trend-column.png, docs/trend-chart.png and docs/smart-alert.png written"
