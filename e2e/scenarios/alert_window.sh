#!/bin/bash
# The program's own alert under a window manager (openbox), as task bars see it: a notification
# window (_NET_WM_WINDOW_TYPE_NOTIFICATION) that skips the task bar and the pager and stays
# above, that does not take the input focus and leaves the active window as it was. A task bar
# lists the windows of _NET_CLIENT_LIST without SKIP_TASKBAR: the alert is never one of those.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_display
start_window_manager
start_tray
start_server --account "$ACCOUNT:$PASSWORD:1"
ini_set Account Username "$ACCOUNT"
ini_set Account Password "$PASSWORD"
start_viewer
wait_for 20 "the login request at the service" request_logged login 200
wait_for 20 "the keyring information box" box_shown '^Vantiro Viewer$'
dismiss_box '^Vantiro Viewer$' >/dev/null
wait_for 20 "the main window" main_window_visible
main=$(main_window)
xdotool windowactivate --sync "$main"

active_window() {
    xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}
same_window() {
    [[ -n "$1" && -n "$2" ]] && (($1 == $2))
}
main_window_active() {
    same_window "$(active_window)" "$main"
}
wait_for 10 "the main window to be the active window" main_window_active

wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
wait_for 20 "the desktop alert" alert_shown
alert=$(alert_window)
log "alert window $alert"

# The window manager has taken the window in: its states are the manager's own by now.
alert_managed() {
    xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | while read -r client; do
        same_window "$client" "$alert" && echo yes
    done | grep -q yes
}
wait_for 10 "the window manager to manage the alert" alert_managed

type=$(xprop -id "$alert" _NET_WM_WINDOW_TYPE)
state=$(xprop -id "$alert" _NET_WM_STATE)
hints=$(xprop -id "$alert" WM_HINTS)
log "$type"
log "$state"
[[ "$type" == "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NOTIFICATION"* ]] ||
    fail "the alert is no notification window: $type"
for wanted in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_ABOVE; do
    [[ "$state" == *"$wanted"* ]] || fail "the alert's state lacks $wanted: $state"
done
grep -q 'Client accepts input or input focus: False' <<<"$hints" ||
    fail "the alert accepts the input focus: $hints"
main_window_active || fail "the alert took the active window: $(active_window)"
screenshot alert

exit_from_main_menu
expect_viewer_exit
log "passed"
