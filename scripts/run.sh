#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled reference service on a free port and
# the program against it. When the program exits, the service stops too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh vantiro-viewer vantiro-devserver vantiro-history-backfill

server=build/tools/devserver/vantiro-devserver
viewer=build/src/app/vantiro-viewer
workdir=$(mktemp -d)
trap 'kill "${server_pid:-}" 2>/dev/null || true; rm -rf "$workdir"' EXIT

# The demo's counters follow the clock through a day, and a history of the last days is filled
# in once (beside the program's settings file, where the program keeps it), so that the trend
# column and the trend chart have something to show.
history=build/src/app/history.sqlite
if [ ! -e "$history" ]; then
    build/tools/backfill/vantiro-history-backfill --history "$history" --account demo >/dev/null
fi

"$server" --port 0 --history-demo --log-file "$workdir/requests.log" >"$workdir/server.out" &
server_pid=$!
for _ in $(seq 1 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$workdir/server.out")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || { echo "the reference service did not start" >&2; exit 1; }
    sleep 0.1
done
[ -n "${port:-}" ] || { echo "the reference service did not report its port" >&2; exit 1; }
echo "Reference service on http://127.0.0.1:$port - log in as demo / demo"

VANTIRO_BASE_URL="http://127.0.0.1:$port" "$viewer" "$@"
