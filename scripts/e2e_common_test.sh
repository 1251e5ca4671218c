#!/usr/bin/env bash
# scripts/e2e_common_test.sh: the window steps' wait for a window (e2e_await) against a stand-in
# for xdotool. A search that ends on the X error of a window gone while it looked is made again; a
# window that never shows, or a program that ends, ends the wait with how long it took.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
sleep 600 &
alive=$!
trap 'kill "$alive" 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
# The stand-in: the first search of a run fails as xdotool does on BadWindow; the next finds
# window 4194317, unless QV_SHIM_NONE says that no window shows.
cat >"$tmp/bin/xdotool" <<'SH'
#!/usr/bin/env bash
echo "$*" >>"$QV_SHIM_DIR/calls"
if [ ! -e "$QV_SHIM_DIR/failed" ]; then
  : >"$QV_SHIM_DIR/failed"
  echo "X Error of failed request:  BadWindow (invalid Window parameter)" >&2
  exit 1
fi
[ -z "${QV_SHIM_NONE:-}" ] || exec sleep 600
echo 4194317
SH
chmod +x "$tmp/bin/xdotool"
export QV_SHIM_DIR=$tmp PATH="$tmp/bin:$PATH" QV_E2E_PATIENCE=1
# shellcheck source=scripts/e2e_common.sh
. "$src/scripts/e2e_common.sh"
fail_test() { echo "FAIL e2e_common: $*"; exit 1; }

pid=$alive
e2e_await 20 --name '^Quorvalin$' || fail_test "a search ended by a window gone meanwhile was not made again ($e2e_waited)"
[ "$found" = 4194317 ] || fail_test "found '$found'"
[ "$(wc -l <"$tmp/calls")" -eq 2 ] || fail_test "searches: $(cat "$tmp/calls")"
grep -q -- '--sync --all --onlyvisible --pid '"$alive"' --name ^Quorvalin\$$' "$tmp/calls" ||
  fail_test "searches: $(cat "$tmp/calls")"

# No window within the time: the wait ends after it, saying how long it waited.
rm -f "$tmp/failed"
status=0
QV_SHIM_NONE=1 e2e_await 2 || status=$?
{ [ "$status" -eq 1 ] && [ -z "$found" ]; } || fail_test "a window that never showed: status $status, found '$found'"
# Never shorter than asked; a loaded machine may make it longer.
waited=${e2e_waited% s}
{ [ "$waited" -ge 2 ] && [ "$waited" -lt 20 ]; } || fail_test "waited '$e2e_waited' for a wait of 2 s"

# The program gone: the wait ends at once.
sleep 0 &
pid=$!
wait "$pid"
rm -f "$tmp/failed"
status=0
e2e_await 20 || status=$?
{ [ "$status" -eq 1 ] && [ "$e2e_waited" = "0 s" ]; } || fail_test "an ended program: status $status, waited '$e2e_waited'"
echo "ok   e2e_await"
