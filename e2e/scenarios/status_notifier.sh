#!/bin/bash
# The tray of current desktops: with a StatusNotifierWatcher and a host on the session bus (and
# no XEmbed tray at all), the program registers a StatusNotifierItem. Its exported menu holds
# the tray menu's items with their states, kept in step with the window; "Hide" from that menu
# hides the window, Activate (a click on the item) brings it back, and "Exit" ends the
# program. Run under dbus-run-session, which gives the run a private session bus.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

: "${VANTIRO_E2E_PYTHON:?path of a python3 with the dbus module}"
: "${VANTIRO_E2E_SNI_HOST:?path of sni_host.py}"
: "${DBUS_SESSION_BUS_ADDRESS:?no session bus: run this under dbus-run-session}"

sni() {
    "$VANTIRO_E2E_PYTHON" "$VANTIRO_E2E_SNI_HOST" "$@"
}

ITEMS="$E2E_WORK/items"
start_display
# The program of this run reaches the private session bus (and still no keyring).
X_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")

sni serve "$ITEMS" 2>"$E2E_WORK/sni-host.err" &
E2E_PIDS+=("$!")
wait_for 15 "the StatusNotifierWatcher" sni ready

item_registered() {
    [[ -s "$ITEMS" ]]
}

start_viewer
wait_for 20 "the main window" main_window_visible
wait_for 20 "the program's StatusNotifierItem" item_registered
read -r service path <"$ITEMS"
log "item $service $path"
[[ -z "$(tray_icons)" ]] || fail "an XEmbed tray icon was made although no XEmbed tray runs"

menu_with_window() {
    local restore=$1 hide=$2
    printf '%s\n' 'Logged off|false|true' - 'Refresh|false|true' \
        'Online Support...|true|true' 'User Forum...|true|true' \
        'Update Software...|true|true' - "Restore|$restore|true" "Hide|$hide|true" - \
        'Exit|true|true'
}

# menu_is RESTORE HIDE: the exported menu, opened as a host opens it, is the tray menu with
# "Restore" and "Hide" enabled as given.
menu_is() {
    [[ "$(sni menu "$service" "$path")" == "$(menu_with_window "$1" "$2")" ]]
}

wait_for 10 "the menu of a shown window" menu_is false true
screenshot shown

log "choosing Hide in the exported menu"
sni click "$service" "$path" Hide
wait_for 10 "the main window to go to the tray" main_window_hidden
expect_viewer_running
wait_for 10 "the menu of a hidden window" menu_is true false

log "activating the item"
sni activate "$service" "$path"
wait_for 10 "the main window to come back" main_window_visible
wait_for 10 "the menu of a shown window again" menu_is false true

[[ ! -e "$E2E_SETTINGS" ]] || fail "a settings file was written before Exit"
log "choosing Exit in the exported menu"
sni click "$service" "$path" Exit
expect_viewer_exit
[[ -n "$(ini_plain Layout mfw)" ]] || fail "no window layout in the settings file after Exit"
log "passed"
