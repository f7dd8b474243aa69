#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need, and any packages
# named as arguments (scripts/fuzz.sh adds the fuzzing compiler that way).
# Idempotent and quiet: it does nothing and prints nothing when everything is present.
set -euo pipefail

# The build: compilers, Qt's development files and tools (lupdate and lrelease for the
# translations), the libraries the program links.
build=(
    cmake ninja-build g++ pkg-config python3
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl1-mesa-dev qt6-l10n-tools qt6-tools-dev
    libexpat1-dev qtkeychain-qt6-dev libsodium-dev libcpp-httplib-dev libxcb1-dev
)
# What the program reads at run time besides the libraries it links: Qt SQL's SQLite driver
# and Qt's own translations (qtbase_<language>.qm).
runtime=(
    libqt6sql6-sqlite qt6-translations-l10n
)
# The tests, end-to-end runs and screenshots, the packages' checks, and the checks of the
# sources' format and of the shell scripts.
tests=(
    libpugixml-dev libxdamage-dev libcsv-dev
    xvfb xauth trayer openbox xdotool x11-apps x11-utils imagemagick minisign procps strace jq
    qt6-wayland qt6ct weston
    desktop-file-utils appstream groff-base man-db dpkg-dev file lintian
    dbus-daemon python3-dbus python3-gi gir1.2-glib-2.0 libglib2.0-dev
    gnome-keyring libsecret-tools
    at-spi2-core python3-pyatspi
    clang-format shellcheck
)
packages=("${build[@]}" "${runtime[@]}" "${tests[@]}" "$@")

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
