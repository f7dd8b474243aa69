#!/bin/bash
# The menu entry's "--show": with the program hidden in the tray, a plain second start leaves
# the window hidden, and a second start with --show brings it out of the tray; both second
# copies end at once.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_display
start_tray
start_viewer /autorun
wait_for 20 "the tray icon" tray_icon_shown
FIRST=$E2E_VIEWER_PID

second_copy() {
    "${X_ENV[@]}" QT_LOGGING_RULES="$E2E_LOG_RULES" "$E2E_VIEWER" "$@" \
        >>"$E2E_WORK/second.out" 2>>"$E2E_WORK/second.err" &
    local pid=$!
    E2E_PIDS+=("$pid")
    log "second copy started (pid $pid) $*"
    wait_for 20 "the second copy to end" not_running "$pid"
    wait "$pid" || fail "the second copy ended with status $?"
}

second_copy
# The first copy has handled the request once the tray menu opens: its event loop runs.
open_tray_menu
xdotool key Escape
wait_for 10 "the tray menu to close" tray_menu_closed
main_window_hidden || fail "a plain second start showed the hidden window"

second_copy --show
wait_for 10 "the main window to come out of the tray" main_window_visible
E2E_VIEWER_PID=$FIRST
expect_viewer_running
screenshot shown
exit_from_tray
expect_viewer_exit
log "passed"
