#!/bin/bash
# The system says the network is down, and it stays down: a NetworkManager of the run's own, on
# a private system bus, reports the network disconnected from the start to the end. The
# program takes that as a hint and not as a gate: its start-up login waits ("Waiting for the
# network…") only until the next try is due, about 30 s, then goes out all the same; the report
# comes, and no box appears at any time.
#
# For a service on a loopback address the program pays no heed to the network status, so the
# service is reached here by a name of its own, which the run's private /etc/hosts (in a mount
# namespace of the run's own) gives the loopback address. Needs root or unprivileged user
# namespaces for that (skipped, 77, elsewhere). Run under dbus-run-session: the session bus
# carries the keyring that takes the password, so that no box has a reason to appear.

if [[ -z "${E2E_PRIVATE_MOUNTS:-}" ]]; then
    namespace=(--mount)
    ((EUID == 0)) || namespace+=(--map-root-user)
    if ! unshare "${namespace[@]}" true 2>/dev/null; then
        echo "skipped: no private mount namespace can be made here (unshare ${namespace[*]})" >&2
        exit 77
    fi
    E2E_PRIVATE_MOUNTS=1 exec unshare "${namespace[@]}" -- bash "$0" "$@"
fi

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

: "${VANTIRO_E2E_PYTHON:?path of a python3 with the dbus module}"
: "${VANTIRO_E2E_NETWORK_MANAGER:?path of network_manager.py}"
: "${DBUS_SESSION_BUS_ADDRESS:?no session bus: run this under dbus-run-session}"
command -v gnome-keyring-daemon >/dev/null ||
    { echo "gnome-keyring-daemon is missing (scripts/install-deps.sh installs it)" >&2 && exit 1; }

network_manager() {
    "$VANTIRO_E2E_PYTHON" "$VANTIRO_E2E_NETWORK_MANAGER" "$@"
}

# The service's name, in this mount namespace only.
SERVICE_HOST=service.vantiro.test
{
    cat /etc/hosts
    echo "127.0.0.1 $SERVICE_HOST"
} >"$E2E_WORK/hosts"
mount --bind "$E2E_WORK/hosts" /etc/hosts
expect_equal "address of $SERVICE_HOST" 127.0.0.1 "$(getent ahostsv4 "$SERVICE_HOST" | awk 'NR == 1 { print $1 }')"

start_display
start_tray
# The program of this run reaches the private session bus, and with it the keyring.
X_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
printf 'unlock-for-the-run' |
    "${X_ENV[@]}" gnome-keyring-daemon --unlock --components=secrets >"$E2E_WORK/keyring.out" 2>&1
"${X_ENV[@]}" gnome-keyring-daemon --start --components=secrets >>"$E2E_WORK/keyring.out" 2>&1

start_system_bus
NETWORK_CALLS="$E2E_WORK/network-manager-calls.log"
network_manager serve "$NETWORK_CALLS" 2>"$E2E_WORK/network-manager.err" &
E2E_PIDS+=("$!")
wait_for 15 "the NetworkManager stand-in" network_manager ready

start_server --account "$ACCOUNT:$PASSWORD:1"
E2E_BASE_URL="http://$SERVICE_HOST:${E2E_BASE_URL##*:}"
log "service reached as $E2E_BASE_URL"

# A settings file of an older version: account name and password, auto-login on by default.
ini_set Account Username "$ACCOUNT"
ini_set Account Password "$PASSWORD"
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.shell.debug=true"

# No box at any time: every wait of the run fails at once when one shows.
no_box() {
    local boxes
    boxes=$(visible_dialogs '.*')
    [[ -z "$boxes" ]] || {
        screenshot box
        fail "a box is shown: $(xdotool getwindowname "${boxes%%$'\n'*}" 2>/dev/null)"
    }
}
viewer_logged() {
    no_box
    grep -qF "$1" "$E2E_WORK/viewer.err"
}
status_logged_without_box() {
    no_box
    status_logged "$@"
}
request_logged_without_box() {
    no_box
    request_logged "$@"
}
requests_sent() {
    grep -c 'POST /desktop/viewerv0\.php' "$E2E_WORK/requests.log" || true
}

start_viewer
# The program reads the network status from the stand-in, and the stand-in says "down".
wait_for 20 "the program to take the network status from NetworkManager" \
    viewer_logged 'network information from "networkmanager"'
grep -qx "GetAll org.freedesktop.NetworkManager" "$NETWORK_CALLS" ||
    fail "the program never read the stand-in's properties"
wait_for 20 "the status text \"Waiting for the network…\"" \
    status_logged_without_box 1 "Waiting for the network…"
waiting_since=$(date +%s%N)
expect_equal "requests at the service while the program waits" 0 "$(requests_sent)"
main_window_visible || fail "the main window is not shown"
screenshot waiting

# The network stays down; the login goes out when the next try is due: after 30 s, give or
# take a tenth.
wait_for 50 "the login request at the service" request_logged_without_box login 200
waited=$((($(date +%s%N) - waiting_since) / 1000000))
log "the login went out after $waited ms of waiting"
((waited >= 26000)) || fail "the login went out after $waited ms, before the next try was due"
wait_for 20 "the summary request at the service" request_logged_without_box summary 200
wait_for 20 "the status text \"Generated: \"" status_logged_without_box 1 "Generated: "
wait_for 20 "the keyring to take the password" viewer_logged "keyring write: done"
status_logged 0 "Logged In" || fail "the status bar never read \"Logged In\""
no_box
screenshot report

exit_from_main_menu
expect_viewer_exit
wait_for 10 "the logout request at the service" request_logged logout 200
# The stand-in said "down" to the end: it never changed its answer, and the program never saw
# another one.
if grep -qF "network reach changed" "$E2E_WORK/viewer.err"; then
    fail "the program saw the network status change: $(grep -F "network reach changed" "$E2E_WORK/viewer.err")"
fi
# The requests in the order the program sent them, as the service saw them: nothing else.
actions=$(sed -n 's/.* POST \/desktop\/viewerv0\.php action=\([a-z]*\) .*status=\([0-9]*\)$/\1 \2/p' \
    "$E2E_WORK/requests.log" | tr '\n' ';')
expect_equal "requests at the service" "login 200;summary 200;logout 200;" "$actions"
log "passed"
