#!/usr/bin/env bash
# scripts/run_test.sh: ./run against stand-ins for the package check, CMake and the program. A
# built tree is not configured again (only built, which is quick when nothing changed); a fresh
# one is configured first; the pictures reach the program as absolute paths.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/tree
mkdir -p "$root/scripts" "$tmp/bin" "$tmp/work"
cp "$src/run" "$root/run"
printf '#!/usr/bin/env bash\nexit 0\n' >"$root/scripts/deps.sh"
cat >"$tmp/bin/cmake" <<'SH'
#!/usr/bin/env bash
echo "cmake $*" >>"$QV_SHIM_DIR/cmake_calls"
if [ "$1" = -S ]; then mkdir -p "$4" && : >"$4/build.ninja"; fi
if [ "$1" = --build ]; then
  mkdir -p "$2/bin"
  printf '#!/usr/bin/env bash\nprintf "%%s\\n" "$@" >"$QV_SHIM_DIR/program_args"\n' >"$2/bin/quorvalin"
  chmod +x "$2/bin/quorvalin"
fi
SH
chmod +x "$root/run" "$root/scripts/deps.sh" "$tmp/bin/cmake"
export QV_SHIM_DIR=$tmp PATH="$tmp/bin:$PATH"
fail() { echo "FAIL run: $*"; exit 1; }

(cd "$tmp/work" && "$root/run" a.png /abs/b.psd) || fail "status $? on a fresh tree"
grep -q '^cmake -S ' "$tmp/cmake_calls" || fail "a fresh tree was not configured"
[ "$(cat "$tmp/program_args")" = "$tmp/work/a.png"$'\n'"/abs/b.psd" ] ||
  fail "the program got: $(cat "$tmp/program_args")"

rm "$tmp/cmake_calls"
(cd "$tmp/work" && "$root/run") || fail "status $? on a built tree"
grep -q '^cmake -S ' "$tmp/cmake_calls" && fail "a built tree was configured again"
grep -q '^cmake --build ' "$tmp/cmake_calls" || fail "a built tree was not brought up to date"
echo "ok   run"
