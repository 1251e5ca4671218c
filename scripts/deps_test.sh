#!/usr/bin/env bash
# scripts/deps_test.sh: scripts/deps.sh against a stand-in dpkg-query and apt-get. It asks dpkg
# about every package in one query, installs nothing when everything is there, and installs
# exactly the packages dpkg reports missing or not fully installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"

# dpkg-query -W -f=FORMAT names...: answers "name install ok installed" for every name except
# those listed in $tmp/absent (unknown to dpkg) and $tmp/removed (config files left).
cat >"$tmp/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
echo call >>"$QV_SHIM_DIR/dpkg_calls"
status=0
for a in "$@"; do
  case "$a" in -W|-f=*) continue ;; esac
  if grep -qx -- "$a" "$QV_SHIM_DIR/absent" 2>/dev/null; then
    echo "dpkg-query: no packages found matching $a" >&2; status=1
  elif grep -qx -- "$a" "$QV_SHIM_DIR/removed" 2>/dev/null; then
    echo "$a deinstall ok config-files"
  else
    echo "$a install ok installed"
  fi
done
exit $status
SH
printf '#!/usr/bin/env bash\necho "$*" >>"$QV_SHIM_DIR/apt_calls"\n' >"$tmp/bin/apt-get"
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$tmp/bin/sudo"
chmod +x "$tmp/bin/"*
export QV_SHIM_DIR=$tmp PATH="$tmp/bin:$PATH"

fail() { echo "FAIL deps.sh: $*"; exit 1; }

"$root/scripts/deps.sh" >"$tmp/out" 2>&1 || fail "status $? with everything installed: $(cat "$tmp/out")"
[ "$(wc -l <"$tmp/dpkg_calls")" -eq 1 ] || fail "$(wc -l <"$tmp/dpkg_calls") dpkg-query calls, not 1"
[ ! -e "$tmp/apt_calls" ] || fail "apt-get ran with everything installed: $(cat "$tmp/apt_calls")"

rm -f "$tmp/dpkg_calls"
echo xdotool >"$tmp/absent"
echo cmake >"$tmp/removed"
"$root/scripts/deps.sh" extra-pkg >"$tmp/out" 2>&1 || fail "status $? with packages missing: $(cat "$tmp/out")"
[ "$(wc -l <"$tmp/dpkg_calls")" -eq 1 ] || fail "$(wc -l <"$tmp/dpkg_calls") dpkg-query calls, not 1"
grep -qx -- 'install -y -qq --no-install-recommends cmake xdotool' <(grep install "$tmp/apt_calls") ||
  fail "apt-get was asked: $(cat "$tmp/apt_calls")"
echo "ok   deps.sh"
