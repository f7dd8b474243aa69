#!/bin/bash
# The Debian package, unpacked into a root of its own and run from there as an installed
# program: without a display the switches answer and anything else ends with one line; the
# desktop entry's Exec line starts it and its window shows, with the class the entry names;
# the update command says that updates come through the package manager and asks the service
# for nothing; Exit writes the settings file to $XDG_CONFIG_HOME/vantiro/ and nothing beside
# the program (this run is root, so the program's folder is writable). The package installs no
# autostart entry.

: "${VANTIRO_PACKAGES:?folder of the packages made by cpack}"

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

deb=$(echo "$VANTIRO_PACKAGES"/vantiro-viewer_*.deb)
[[ -f "$deb" ]] || fail "no Debian package in $VANTIRO_PACKAGES"
ROOT="$E2E_WORK/root"
dpkg-deb -x "$deb" "$ROOT"
E2E_VIEWER="$ROOT/usr/bin/vantiro-viewer"
E2E_SETTINGS="$E2E_HOME/.config/vantiro/vantiro.ini"
APPLICATIONS="$ROOT/usr/share/applications"
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.update.debug=true"
# The installed program is found through PATH, as the desktop entries expect.
PATH="$ROOT/usr/bin:$PATH"

# ---- without a display ----

no_display() {
    env -i PATH="$PATH" HOME="$E2E_HOME" XDG_RUNTIME_DIR="$E2E_RUNTIME" LANG=C.UTF-8 "$@"
}

for switch in --help -h; do
    output=$(no_display vantiro-viewer "$switch") || fail "vantiro-viewer $switch failed"
    [[ "$output" == "Usage: vantiro-viewer [options]"* ]] || fail "$switch printed: $output"
done
output=$(no_display vantiro-viewer --version) || fail "vantiro-viewer --version failed"
expect_equal "--version" "Vantiro Viewer 0.1.1.301" "$output"
status=0
errors=$(no_display vantiro-viewer 2>&1 >/dev/null) || status=$?
expect_equal "the status without a display" 1 "$status"
[[ "$errors" == "vantiro-viewer: no display to show the window on: "* && "$errors" != *$'\n'* ]] ||
    fail "without a display the program said: $errors"

# ---- from the desktop entry ----

# desktop_key FILE KEY: a key's value in the entry's [Desktop Entry] group.
desktop_key() {
    sed -n "/^\[Desktop Entry\]/,/^\[/s/^$2=//p" "$1" | head -n 1
}

# start_entry FILE: runs the entry's Exec line (it uses no field codes) as the desktop would.
start_entry() {
    local exec
    exec=$(desktop_key "$1" Exec)
    [[ -n "$exec" && "$exec" != *%* ]] || fail "unexpected Exec line in $1: $exec"
    local -a words
    read -r -a words <<<"$exec"
    "${X_ENV[@]}" VANTIRO_BASE_URL="$E2E_BASE_URL" QT_LOGGING_RULES="$E2E_LOG_RULES" \
        "${words[@]}" >>"$E2E_WORK/viewer.out" 2>>"$E2E_WORK/viewer.err" &
    E2E_VIEWER_PID=$!
    E2E_PIDS+=("$!")
    log "started from ${1##*/}: $exec (pid $E2E_VIEWER_PID)"
}

start_display
start_tray
start_server
entry="$APPLICATIONS/com.vantiro.Viewer.desktop"
start_entry "$entry"
wait_for 20 "the main window" main_window_visible
expect_equal "the program started" "$E2E_VIEWER" "$(readlink "/proc/$E2E_VIEWER_PID/exe")"
# The desktop matches the window to its entry by the class the entry names.
wm_class=$(xprop -id "$(main_window)" WM_CLASS)
[[ "$wm_class" == *"\"$(desktop_key "$entry" StartupWMClass)\""* ]] ||
    fail "StartupWMClass $(desktop_key "$entry" StartupWMClass) is not in the window's $wm_class"
screenshot installed

# ---- the update command ----

# The update's boxes are logged with their texts by the update logging category.
PACKAGE_MANAGER_BOX="box Application update wizard | Vantiro Viewer is installed for all users \
of this computer, in a folder it cannot change itself.  Updates of it come through the system's \
package manager."

package_manager_box_logged() {
    tr '\n' ' ' <"$E2E_WORK/viewer.err" | grep -qF "$PACKAGE_MANAGER_BOX"
}

log "choosing \"Check for Software Updates...\" in the Help menu"
choose_main_menu_item 2 Up
wait_for 20 "the update box" box_shown '^Application update wizard$'
screenshot update-box
package_manager_box_logged || fail "the update box does not say that the package manager updates"
dismiss_box '^Application update wizard$' >/dev/null
if grep -q 'GET /desktop/' "$E2E_WORK/requests.log"; then
    fail "the update command asked the service: $(grep 'GET /desktop/' "$E2E_WORK/requests.log")"
fi

# ---- Exit: the settings file in the user's configuration folder ----

exit_from_main_menu
expect_viewer_exit
[[ -f "$E2E_SETTINGS" ]] || fail "no settings file in $E2E_SETTINGS"
[[ -n "$(ini_plain Layout mfw)" ]] || fail "no window layout in $E2E_SETTINGS"
expect_equal "the settings folder's mode" 700 "$(stat -c %a "$(dirname "$E2E_SETTINGS")")"
expect_equal "the program's folder" vantiro-viewer "$(ls -A "$ROOT/usr/bin")"

# ---- nothing that starts at login ----

[[ ! -e "$ROOT/etc" ]] || fail "the package installs files under /etc: $(find "$ROOT/etc" -type f)"
log "passed"
