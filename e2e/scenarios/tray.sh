#!/bin/bash
# The program in a real tray host: the icon appears with the window, the window carries the
# program's icon for the task bar, "Hide" in the tray menu sends the window to the tray and a
# left click on the icon brings it back, a second copy ends at once and leaves the first one
# single, and "Exit" in the tray menu ends the program.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_display
start_tray
start_viewer

wait_for 20 "the tray icon" tray_icon_shown
wait_for 20 "the main window" main_window_visible

# Task bars and window switchers show the window's own icon, set once the window is shown.
main_window_icon_sizes() {
    xprop -id "$(main_window)" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' |
        tr '\n' ' '
}
window_icon_set() {
    [[ "$(main_window_icon_sizes)" == *"Icon (64 x 64)"* ]]
}
wait_for 10 "the main window's icon" window_icon_set
log "the main window's icon sizes: $(main_window_icon_sizes)"

hide_from_tray
wait_for 10 "the main window to go to the tray" main_window_hidden
expect_viewer_running

log "left click on the tray icon"
click_tray_icon 1
wait_for 10 "the main window to come back" main_window_visible

# Another copy while the window is shown, and one while it is hidden in the tray: each ends at
# once with status 0, and the first copy keeps its one window and its one icon. The one started
# while the window is hidden says in one line on stderr where the program is.
second_copy() {
    "${X_ENV[@]}" VANTIRO_BASE_URL="$E2E_BASE_URL" "$E2E_VIEWER" >>"$E2E_WORK/second.out" \
        2>>"$E2E_WORK/second.err" &
    local pid=$!
    E2E_PIDS+=("$pid")
    log "second copy started (pid $pid)"
    wait_for 10 "the second copy to end" not_running "$pid"
    local status=0
    wait "$pid" || status=$?
    ((status == 0)) || fail "the second copy ended with status $status"
}

one_main_window() {
    [[ $(visible_windows "$MAIN_TITLE" | wc -l) -eq 1 ]]
}

one_tray_icon() {
    [[ $(tray_icons | wc -l) -eq 1 ]]
}

# The notice of a copy that finds the window hidden in the tray.
in_tray_notices() {
    grep -c 'is already running, hidden in the tray; "vantiro-viewer --show" shows its window\.$' \
        "$E2E_WORK/second.err" || true
}

second_copy
expect_viewer_running
expect_equal "in-tray notices of a copy started while the window is shown" 0 "$(in_tray_notices)"
one_main_window || fail "expected one main window, found $(visible_windows "$MAIN_TITLE" | wc -l)"
one_tray_icon || fail "expected one tray icon"

hide_from_tray
wait_for 10 "the main window to go to the tray" main_window_hidden
second_copy
expect_viewer_running
expect_equal "in-tray notices of a copy started while the window is hidden" 1 "$(in_tray_notices)"
# The menu opens only after the first copy has handled what came before it, the second
# copy's signal included: the window must still be in the tray.
open_tray_menu
main_window_hidden || fail "a second copy brought the window out of the tray"
xdotool key Escape
wait_for 10 "the tray menu to close" tray_menu_closed
one_tray_icon || fail "expected one tray icon"

screenshot tray
# Nothing has saved settings so far, the copies included; Exit does.
[[ ! -e "$E2E_SETTINGS" ]] || fail "a settings file was written before Exit"
exit_from_tray
expect_viewer_exit
[[ -n "$(ini_plain Layout mfw)" ]] || fail "no window layout in the settings file after Exit"
log "passed"
