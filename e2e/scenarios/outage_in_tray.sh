#!/bin/bash
# The program keeps watching from the tray through an outage: logged in and hidden in the tray,
# the service goes away and a refresh fails; no box and no window comes up on the desktop, the
# status tells of the outage, and once the service is back the report comes back by itself.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

start_logged_in
hide_from_tray
wait_for 10 "the main window to go to the tray" main_window_hidden
stop_server

# Nothing of the program may show up on the desktop meanwhile: no box, not the window.
nothing_shown() {
    [[ -z "$(visible_dialogs '.')" ]] || fail "a box came up: $(visible_dialogs '.')"
    main_window_hidden || fail "the main window came up from the tray"
}
# shown_nothing_and CHECK...: nothing shown, and CHECK holds.
shown_nothing_and() {
    nothing_shown
    "$@"
}

reports=$(status_count 1 "Generated: ")
# A refresh asked for while the window is hidden is the program's own: "Refresh" is the first
# item that can be chosen.
log "choosing Refresh in the tray menu"
choose_tray_item Down
wait_for 30 "the outage in the status" shown_nothing_and status_logged 1 \
    "Vantiro cannot be reached since"
log "status: $(grep -F 'status panel 1 : Vantiro cannot' "$E2E_WORK/viewer.err" | tail -n 1)"
expect_viewer_running

restart_server --account "$ACCOUNT:$PASSWORD:1"
# The next try comes about 30 s after the failure; the service has forgotten the session, so
# the program logs in again by itself and then asks for the report.
wait_for 60 "the report to come back by itself" shown_nothing_and status_logged_more 1 \
    "Generated: " "$reports"
nothing_shown
expect_viewer_running
log "passed"
