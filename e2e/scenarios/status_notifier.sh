#!/bin/bash
# The tray of current desktops: with a StatusNotifierWatcher and a host on the session bus (and
# no XEmbed tray at all), the program registers a StatusNotifierItem. Its exported menu holds
# the tray menu's items with their states, kept in step with the window; "Hide" from that menu
# hides the window, Activate (a click on the item) brings it back, and "Exit" ends the
# program. The item's title, tool tip and icon name tell the state: logged off (a greyed
# picture, sent as pixels), then, started again and logged in, the installed theme's icon by
# name. Run under dbus-run-session, which gives the run a private session bus.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

: "${VANTIRO_E2E_PYTHON:?path of a python3 with the dbus module}"
: "${VANTIRO_E2E_SNI_HOST:?path of sni_host.py}"
: "${DBUS_SESSION_BUS_ADDRESS:?no session bus: run this under dbus-run-session}"

sni() {
    "$VANTIRO_E2E_PYTHON" "$VANTIRO_E2E_SNI_HOST" "$@"
}

ITEMS="$E2E_WORK/items"
# The program's picture installed as a theme icon in the run's home folder, as a package
# installs it under /usr/share/icons.
ICONS="$E2E_HOME/.local/share/icons/hicolor/scalable/apps"
mkdir -p "$ICONS"
cp "$(dirname "$0")/../../packaging/icons/vantiro.svg" "$ICONS/com.vantiro.Viewer.svg"
start_display
# The program of this run reaches the private session bus (and still no keyring).
X_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")

sni serve "$ITEMS" 2>"$E2E_WORK/sni-host.err" &
E2E_PIDS+=("$!")
wait_for 15 "the StatusNotifierWatcher" sni ready

item_registered() {
    [[ -s "$ITEMS" ]]
}

items_registered() {
    (($(wc -l <"$ITEMS") >= $1))
}

# properties_are TITLE ICON_NAME TOOL_TIP: the item's properties as a host reads them; its
# tool tip's title matches the extended regular expression TOOL_TIP (line breaks written "\n")
# and its text is empty.
properties_are() {
    local properties title icon tip_title tip_text
    properties=$(sni properties "$service" "$path" 2>>"$E2E_WORK/sni-properties.err")
    title=$(sed -n 's/^Title=//p' <<<"$properties")
    icon=$(sed -n 's/^IconName=//p' <<<"$properties")
    tip_title=$(sed -n 's/^ToolTipTitle=//p' <<<"$properties")
    tip_text=$(sed -n 's/^ToolTipText=//p' <<<"$properties")
    [[ "$title" == "$1" && "$icon" == "$2" && "$tip_title" =~ $3 && -z "$tip_text" ]] || {
        log "item properties: ${properties//$'\n'/ | }"
        return 1
    }
}

start_viewer
wait_for 20 "the main window" main_window_visible
wait_for 20 "the program's StatusNotifierItem" item_registered
read -r service path <"$ITEMS"
log "item $service $path"
[[ -z "$(tray_icons)" ]] || fail "an XEmbed tray icon was made although no XEmbed tray runs"
logged_off_properties() {
    properties_are "Vantiro Viewer" "" '^Vantiro Viewer\\nLogged off$'
}
wait_for 10 "the item to tell that the program is logged off" logged_off_properties

menu_with_window() {
    local restore=$1 hide=$2
    printf '%s\n' 'Logged off|false|true' - 'Refresh|false|true' \
        'Online Support...|true|true' 'User Forum...|true|true' \
        'Update Software...|true|true' - "Restore|$restore|true" "Hide|$hide|true" - \
        'Exit|true|true'
}

# menu_is RESTORE HIDE: the exported menu's visible items, opened as a host opens it, are the
# tray menu with "Restore" and "Hide" enabled as given ("Retry Now" shows only while a try
# waits).
menu_is() {
    [[ "$(sni menu "$service" "$path" | grep -v '|false$')" == "$(menu_with_window "$1" "$2")" ]]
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

# Started again, it logs in by itself to the service; the item then tells so and names its
# icon.
start_server --account "$ACCOUNT:$PASSWORD:1"
ini_set Account Username "$ACCOUNT"
ini_set Account Password "$PASSWORD"
start_viewer
wait_for 20 "the program's second StatusNotifierItem" items_registered 2
read -r service path < <(tail -n 1 "$ITEMS")
wait_for 20 "the login request at the service" request_logged login 200
# Without a keyring the program says once that the password could not be saved.
wait_for 20 "the keyring information box" box_shown '^Vantiro Viewer$'
dismiss_box '^Vantiro Viewer$' >/dev/null
wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
logged_in_properties() {
    properties_are "Vantiro Viewer" com.vantiro.Viewer \
        '^Vantiro Viewer\\nLogged in\\nLast report: [0-9]{2}:[0-9]{2}(:[0-9]{2})?$'
}
wait_for 10 "the item to tell that the program is logged in" logged_in_properties
sni click "$service" "$path" Exit
expect_viewer_exit
log "passed"
