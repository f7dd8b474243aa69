#!/bin/bash
# The screenshots in docs/, taken from the real program under Xvfb against the reference
# service, with the desktop's look set as users set it: qt6ct as the platform theme, with
# Fusion and a colour scheme and font of its own.
#
#   e2e/screenshots.sh [build folder [look...]]   (run by hand after a build; needs qt6ct)
#
# For each look it writes docs/look-<look>.png (the General Summary page) and
# docs/look-<look>-alert.png (the desktop alert that announced the report); for the light and
# the large look also docs/settings-page-9pt.png and docs/settings-page-14pt.png (the Settings
# page at the designed window size before the login).
#   light   Fusion's own palette, DejaVu Sans 9 pt
#   dark    qt6ct's "darker" colour scheme, DejaVu Sans 9 pt
#   large   Fusion's own palette, DejaVu Sans 14 pt
# and, with the user's language German (LANGUAGE=de, LANG=de_DE.UTF-8), Fusion's own palette
# at 9 pt: docs/settings-page-de.png (the Settings page before the login), docs/box-de.png (the
# box that says the password was not saved) and docs/main-window-de.png (the General Summary).

set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

# The outer call sets the run up and runs itself once per look.
if [[ -z "${VANTIRO_SCREENSHOT_LOOK:-}" ]]; then
    build=$(cd "${1:-$root/build}" && pwd)
    export VANTIRO_E2E_VIEWER="$build/src/app/vantiro-viewer"
    export VANTIRO_E2E_SERVER="$build/tools/devserver/vantiro-devserver"
    export VANTIRO_E2E_INI="$build/e2e/vantiro-e2e-ini"
    export VANTIRO_E2E_TRAY_PROBE="$build/e2e/vantiro-e2e-tray-probe"
    export VANTIRO_E2E_ARTIFACTS="$build/e2e-artifacts"
    looks=(light dark large de)
    if [[ $# -ge 2 ]]; then
        looks=("${@:2}")
    fi
    for look in "${looks[@]}"; do
        VANTIRO_SCREENSHOT_LOOK=$look bash "$0"
    done
    exit 0
fi
look=$VANTIRO_SCREENSHOT_LOOK

# shellcheck source=lib.sh
source "$here/lib.sh"

# qt6ct.conf for the look, in the run's own configuration folder.
write_theme() {
    local scheme="" points=9
    case "$look" in
    dark) scheme=/usr/share/qt6ct/colors/darker.conf ;;
    large) points=14 ;;
    esac
    mkdir -p "$E2E_HOME/.config/qt6ct"
    {
        echo "[Appearance]"
        echo "style=Fusion"
        if [[ -n "$scheme" ]]; then
            echo "custom_palette=true"
            echo "color_scheme_path=$scheme"
        else
            echo "custom_palette=false"
        fi
        echo "[Fonts]"
        echo "general=\"DejaVu Sans,$points,-1,5,50,0,0,0,0,0\""
        echo "fixed=\"DejaVu Sans Mono,$points,-1,5,50,0,0,0,0,0\""
    } >"$E2E_HOME/.config/qt6ct/qt6ct.conf"
}

write_theme
start_display
X_ENV+=(QT_QPA_PLATFORMTHEME=qt6ct)
start_tray
start_server
ini_set Account Username demo
ini_set Account Password demo
# The window in the top-left corner, where it fits the screen at every font size, at its
# designed size, which shows the whole Settings page.
printf "[Layout]\nmfl=0\nmft=0\n[Site.www.example.com]\nexpanded=1\n" >>"$E2E_SETTINGS"

# picture_of_settings FILE: the Settings page as it shows on the first start, before the login.
picture_of_settings() {
    "$VANTIRO_E2E_INI" write-bool "$E2E_SETTINGS" Settings autologin 0
    start_viewer
    wait_for 20 "the main window" main_window_visible
    sleep 0.5
    import -window "$(main_window)" "$1"
    stop_process "$E2E_VIEWER_PID"
    ini_set Account Password demo
    "$VANTIRO_E2E_INI" write-bool "$E2E_SETTINGS" Settings autologin 1
}

if [[ "$look" == de ]]; then
    # As a German desktop starts programs; Qt reads the locale's name from LANG and LC_ALL
    # whether or not the C library has the locale installed.
    X_ENV+=(LANGUAGE=de LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8)
    picture_of_settings "$root/docs/settings-page-de.png"
    start_viewer
    wait_for 20 "the keyring information box" box_shown '^Vantiro Viewer$'
    sleep 0.5
    import -window "$(visible_dialogs '^Vantiro Viewer$' | head -n 1)" "$root/docs/box-de.png"
    dismiss_box '^Vantiro Viewer$' >/dev/null
    wait_for 20 "the status text \"Erstellt: \"" status_logged 1 "Erstellt: "
    sleep 0.5
    xdotool mousemove 5 5
    import -window "$(main_window)" "$root/docs/main-window-de.png"
    log "docs/settings-page-de.png, docs/box-de.png and docs/main-window-de.png written"
    exit 0
fi

case "$look" in
light) picture_of_settings "$root/docs/settings-page-9pt.png" ;;
large) picture_of_settings "$root/docs/settings-page-14pt.png" ;;
esac
start_viewer
wait_for 20 "the keyring information box" box_shown '^Vantiro Viewer$'
dismiss_box '^Vantiro Viewer$' >/dev/null
wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
wait_for 10 "the desktop alert" alert_shown
picture_of_alert "$root/docs/look-$look-alert.png"
import -window "$(main_window)" "$root/docs/look-$look.png"
log "docs/look-$look.png and docs/look-$look-alert.png written"
