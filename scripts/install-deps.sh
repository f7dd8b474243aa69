#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need, and any packages
# named as arguments (scripts/fuzz.sh adds the fuzzing compiler that way).
# Idempotent and quiet: it does nothing and prints nothing when everything is present.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl1-mesa-dev libqt6sql6-sqlite
    libexpat1-dev libpugixml-dev qtkeychain-qt6-dev libsodium-dev libcpp-httplib-dev
    python3 xvfb xauth trayer xdotool x11-apps x11-utils imagemagick minisign procps
    libxdamage-dev libxcb1-dev
    qt6-wayland qt6ct weston
    desktop-file-utils appstream groff-base man-db dpkg-dev file lintian
    dbus-daemon python3-dbus python3-gi gir1.2-glib-2.0
    gnome-keyring libsecret-tools
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}; run as root or install them" >&2
    exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
