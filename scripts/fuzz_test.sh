#!/usr/bin/env bash
# scripts/fuzz_test.sh: scripts/fuzz.sh against stand-in fuzz targets that write their findings
# where libFuzzer does (the -artifact_prefix given, else the folder they were started in). Run
# from another folder, a finding fails the run and lands under the build folder, nowhere else;
# and the checkout ignores what a target started by hand at its root leaves there.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build=$tmp/build
mkdir -p "$build/fuzz" "$tmp/elsewhere"
fail() { echo "FAIL fuzz: $*"; exit 1; }

# A target: the one named finding_fuzz writes a crash input and fails, the other passes. slow_fuzz
# and hang_fuzz report an input past the timeout, as libFuzzer does, when they fuzz; run again on
# that input alone, slow_fuzz passes at once and hang_fuzz keeps the processor busy. stuck_fuzz
# hangs in its report of a timeout the first time it fuzzes, as libFuzzer can when the alarm comes
# while the allocator's lock is held, and passes after.
for name in finding_fuzz quiet_fuzz slow_fuzz hang_fuzz stuck_fuzz; do
  cat >"$build/fuzz/$name" <<'SH'
#!/usr/bin/env bash
prefix=./
again=
for a in "$@"; do
  case "$a" in
    -artifact_prefix=*) prefix=${a#-artifact_prefix=} ;;
    -runs=1) again=1 ;;
  esac
done
case "$(basename "$0")" in
  finding_fuzz) : >"${prefix}crash-da39a3ee5e6b4b0d3255bfef95601890afd80709"; exit 1 ;;
  stuck_fuzz)
    phase=fuzzing
    case " $* " in *" -runs=0 "*) phase=seeds ;; esac
    if [ ! -e "$0.$phase" ]; then
      : >"$0.$phase"
      echo "ALARM: working on the last Unit for 2 seconds"
      exec sleep 600
    fi
    ;;
  slow_fuzz | hang_fuzz)
    if [ -z "$again" ]; then
      unit=${prefix}timeout-356a192b7913b04c54574d18c28d46e6395428ab
      : >"$unit"
      echo "==1== ERROR: libFuzzer: timeout after 1 seconds"
      echo "artifact_prefix='$prefix'; Test unit written to $unit"
      exit 70
    fi
    if [ "$(basename "$0")" = hang_fuzz ]; then while :; do :; done; fi
    ;;
esac
exit 0
SH
  chmod +x "$build/fuzz/$name"
done

status=0
out=$(cd "$tmp/elsewhere" && QV_FUZZ_TIMEOUT=1 QV_FUZZ_STUCK_SECONDS=2 "$src/scripts/fuzz.sh" "$build" 1 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a finding did not fail the run: $out"
grep -q '^FAIL finding' <<<"$out" || fail "the finding was not named: $out"
grep -q '^ok   quiet' <<<"$out" || fail "the quiet target was not run: $out"
# An input past the clock's timeout that runs within it alone is no finding; one that takes the
# processor that long alone is, and stays.
grep -q '^ok   slow' <<<"$out" || fail "an input slow only while the machine was busy failed the run: $out"
[ ! -e "$build/fuzz-artifacts/slow-timeout-356a192b7913b04c54574d18c28d46e6395428ab" ] ||
  fail "the slow target's input that ran within its time alone was kept"
grep -q '^FAIL hang' <<<"$out" || fail "an input that keeps the processor past the timeout passed: $out"
# A run that hangs in its own report of a timeout is ended and made again, and says so in its log.
grep -q '^ok   stuck' <<<"$out" || fail "a run hung in its report of a timeout was not made again: $out"
[ "$(grep -c 'hung in its own report' "$build/fuzz-artifacts/stuck.log")" -eq 1 ] ||
  fail "the hung runs are not noted in the target's log: $(cat "$build/fuzz-artifacts/stuck.log")"
[ -f "$build/fuzz-artifacts/hang-timeout-356a192b7913b04c54574d18c28d46e6395428ab" ] ||
  fail "the hanging input is not under the build folder: $(ls "$build/fuzz-artifacts")"
[ -f "$build/fuzz-artifacts/finding-crash-da39a3ee5e6b4b0d3255bfef95601890afd80709" ] ||
  fail "the finding is not under the build folder: $(ls "$build/fuzz-artifacts")"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the folder the run started in got: $(ls -A "$tmp/elsewhere")"

# The root's .gitignore, where git reads the checkout (not an unpacked copy, nor one of another
# user's that git refuses to look at).
if command -v git >/dev/null && git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  for f in crash-1 leak-1 timeout-1 oom-1; do
    git -C "$src" check-ignore -q --no-index "$f" || fail "$f at the root is not ignored"
  done
  ! git -C "$src" check-ignore -q --no-index fuzz/regressions/layout_file/crash-1 ||
    fail "a regression input named crash-* is ignored"
else
  echo "no git repository git will read at $src: the ignore rules are not checked"
fi
echo "ok fuzz"
