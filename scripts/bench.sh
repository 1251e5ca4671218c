#!/usr/bin/env bash
# scripts/bench.sh [filter] [repetitions]: builds the Release benchmarks (build/release, or
# $QV_BENCH_BUILD) and runs every benchmark binary whose benchmarks match the filter (a regular
# expression on the benchmark names, as --benchmark_filter takes it; all when empty), each
# benchmark repeated (5 times unless told), and prints for each benchmark:
#   the median time of one iteration over the repetitions, the spread ((max - min) / median),
#   the median of each counter it reports (the "x_..." counters are ratios to a reference timed
#   inside the same iteration), and its ratio to its reference benchmark.
#
# Reference rule: a benchmark is a reference when its name contains "memcpy", "reference" or
# "yardstick" (any case). The reference of any other benchmark is the reference of the same binary
# whose name shares the most words with its name (words split at "_", "/", ":" and between digits
# and letters, any case; "BM", "memcpy", "reference", "yardstick" and "iterations" not counted);
# of equals, the nearest listed before it, else the nearest after it. References of a matching
# benchmark always run, whether the filter matches them or not. The ratio is median / median,
# both from the same process, so a busy machine slows both alike.
#
# After the benchmark binaries, scripts/app_bench.sh times the program itself under Xvfb (opening
# big.psd, start-up, idle), each row beside its reference; a filter that does not match "app"
# leaves it out.
#
# QV_SHARED_TESTDATA names the shared test data when they do not lie beside the checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
filter=${1:-}
reps=${2:-5}
build=${QV_BENCH_BUILD:-$root/build/release}

config=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON -DQV_TESTS=OFF)
if command -v ccache >/dev/null; then
  config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [[ -n ${QV_SHARED_TESTDATA:-} ]]; then
  config+=(-DQV_SHARED_TESTDATA="$QV_SHARED_TESTDATA")
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake "${config[@]}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
targets=$(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z0-9_]*_bench\):.*/\1/p' | sort -u)
if [[ -z $targets ]]; then
  echo "bench.sh: no benchmark targets (is Google Benchmark installed?)" >&2
  exit 1
fi
app_targets="quorvalin qv_app_watch qv_bare_qt_window qv_bare_qt_window_meminfo qv_bare_qt_window_program_libs qv_open_child qv_open_floor_window"
# shellcheck disable=SC2086
cmake --build "$build" -j"${QV_BENCH_JOBS:-3}" --target $targets $app_targets >"$log" 2>&1 || { cat "$log" >&2; exit 1; }

# The npm reference of the opening benchmarks (ag-psd) goes into a scratch folder of the build, once;
# without node or npm those benchmarks skip it and say so.
if command -v node >/dev/null && command -v npm >/dev/null && [[ ! -e $build/agpsd/node_modules/ag-psd/package.json ]]; then
  npm install --prefix "$build/agpsd" --no-audit --no-fund ag-psd >"$log" 2>&1 ||
    echo "bench.sh: npm could not install ag-psd; the opening benchmarks skip it" >&2
fi

bench_status=0
# shellcheck disable=SC2086
python3 - "$build/bin" "$filter" "$reps" $targets <<'EOF' || bench_status=1
import json, os, re, statistics, subprocess, sys, tempfile

bindir, pattern, reps, targets = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
matcher = re.compile(pattern) if pattern else None
is_reference = lambda name: re.search(r"memcpy|reference|yardstick", name, re.I) is not None
ignored_words = {"bm", "memcpy", "reference", "yardstick", "iterations"}
words = lambda name: {w for w in re.findall(r"[0-9]+|[a-z]+", name.lower()) if w not in ignored_words}
unit_ns = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
        "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index", "label",
        "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "skipped"}

def show_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return "%.3g %s" % (ns / scale, unit)
    return "%.3g ns" % ns

failed = False
for target in targets:
    binary = os.path.join(bindir, target)
    if not os.access(binary, os.X_OK):
        continue
    listed = subprocess.run([binary, "--benchmark_list_tests=true"], capture_output=True, text=True)
    names = [n for n in listed.stdout.split("\n") if n]
    chosen = [n for n in names if matcher is None or matcher.search(n)]
    if not chosen:
        continue

    def reference_of(name):
        if is_reference(name):
            return None
        i = names.index(name)
        mine = words(name)
        # Nearest first: the references before it from the closest back, then those after it.
        order = [n for n in reversed(names[:i]) if is_reference(n)] + [n for n in names[i + 1:] if is_reference(n)]
        best, best_score = None, -1
        for n in order:
            score = len(mine & words(n))
            if score > best_score:
                best, best_score = n, score
        return best

    run = list(chosen)
    for n in chosen:
        r = reference_of(n)
        if r and r not in run:
            run.append(r)
    run.sort(key=names.index)
    # Escapes for the benchmark library's regular expressions, which refuse Python's "\-".
    escape = lambda n: re.sub(r"([\\.^$|()\[\]{}*+?])", r"\\\1", n)
    exact = "^(" + "|".join(escape(n) for n in run) + ")$"
    # The results go to a file of their own: a benchmark may print to standard output.
    with tempfile.NamedTemporaryFile(suffix=".json") as results:
        out = subprocess.run([binary, "--benchmark_filter=" + exact, "--benchmark_repetitions=%d" % reps,
                              "--benchmark_out=" + results.name, "--benchmark_out_format=json"],
                             capture_output=True, text=True)
        if out.returncode != 0:
            failed = True
            sys.stderr.write("%s failed:\n%s\n" % (target, out.stderr[-2000:]))
            continue
        with open(results.name) as f:
            text = f.read()
        try:
            entries = [b for b in json.loads(text)["benchmarks"] if b.get("run_type") == "iteration"]
        except ValueError:
            failed = True
            sys.stderr.write("%s wrote no results:\n%s\n" % (target, out.stderr[-2000:]))
            continue
    times, counters, labels, errors = {}, {}, {}, {}
    for b in entries:
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
            continue
        times.setdefault(name, []).append(b["real_time"] * unit_ns[b.get("time_unit", "ns")])
        for key, value in b.items():
            if key not in skip and isinstance(value, (int, float)):
                counters.setdefault(name, {}).setdefault(key, []).append(value)
        if b.get("label"):
            labels[name] = b["label"]
    print("== %s (%d repetitions)" % (target, reps))
    for name in run:
        if name in errors:
            print("  %-60s %s" % (name, errors[name]))
            continue
        if name not in times:
            continue
        t = times[name]
        med = statistics.median(t)
        line = "  %-60s median %-9s spread %4.1f%%" % (name, show_time(med), (max(t) - min(t)) / med * 100)
        ref = reference_of(name)
        if ref and ref in times:
            line += "  %.2fx %s" % (med / statistics.median(times[ref]), ref)
        print(line)
        extra = ["%s=%.4g" % (k, statistics.median(v)) for k, v in sorted(counters.get(name, {}).items())
                 if k not in ("bytes_per_second", "items_per_second")]
        if labels.get(name):
            extra.append(labels[name])
        if extra:
            print("      " + "  ".join(extra))
sys.exit(1 if failed else 0)
EOF

# The program as a user meets it (scripts/app_bench.sh, on an Xvfb screen of its own): opening
# big.psd, start-up and idle, each beside its reference; run when the filter names "app" or is
# empty, with at least 3 rounds.
if [[ -z $filter || app =~ $filter ]]; then
  if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    "$root/scripts/app_bench.sh" "$build" "$((reps < 3 ? 3 : reps))" || bench_status=1
  else
    echo "bench.sh: xvfb-run or xdotool missing; the program's own rows are skipped" >&2
  fi
fi
exit $bench_status
