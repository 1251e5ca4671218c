#!/usr/bin/env bash
# scripts/x_server.sh [-s "<Xvfb arguments>"] <command...>: runs the command on an Xvfb of its own,
# as xvfb-run -a does, and exits with its status. The server picks its display number itself
# (-displayfd), so that runs started at the same moment (the steps of ./test side by side, or two
# clones' ./test) never take one number; xvfb-run picks the first number without a lock file and
# loses such a race now and then. The server takes clients that show the cookie in a file of its
# own (XAUTHORITY), written for any display number. On a loaded machine a server can take many
# seconds to come up: it is waited for two minutes at most, and a server that ends before it
# names its display fails the run at once.
set -euo pipefail
server_args="-screen 0 1280x1024x24 -noreset"
if [ "${1:-}" = -s ]; then
  server_args=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s \"<Xvfb arguments>\"] <command...>" >&2; exit 2; }

dir=$(mktemp -d)
server=
end_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap end_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# One entry of the authority file's format: family FamilyWild, no address, no display number
# (so any), the scheme's name and 16 random bytes.
{
  printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x10'
  head -c 16 /dev/urandom
} >"$dir/auth"

# shellcheck disable=SC2086  # the server's arguments are words
Xvfb -displayfd 3 -auth "$dir/auth" $server_args 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
for _ in $(seq 1200); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "x_server.sh: Xvfb ended before it named its display:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "x_server.sh: Xvfb named no display within two minutes" >&2; exit 1; }

status=0
# The server's process, for a command that ends it to see what a lost display does.
DISPLAY=":$(cat "$dir/display")" XAUTHORITY="$dir/auth" QV_X_SERVER_PID=$server "$@" || status=$?
exit "$status"
