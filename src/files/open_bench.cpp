// Opening files as a user meets it: every repetition starts the loader (qv_open_child) as a new
// process, so nothing is warm but the file in the page cache. Beside it, in the same iteration:
//   - npm ag-psd's reader on the same PSD (its own script, timing file read and decode), in a new
//     node process; skipped with a message when node or the package is missing
//     (scripts/bench.sh installs it into a scratch folder of the build);
//   - a cat of the file, the cost of only reading it;
//   - for the PSD, the floor: a new process of the loader's binary that reads the whole file and
//     writes as many bytes as the open decoded into fresh memory taken as tile blocks are, and
//     nothing else (x_floor);
//   - for PNG and JPEG, libpng's and libjpeg's plain decode of the same file in a new process of
//     the same binary.
// The iteration time is what the child measures from its start to the opened picture; the child's
// peak resident memory (ru_maxrss) is reported beside the bytes of the tile blocks it decoded.
//
// The PSD is big.psd from the shared make-big-psd.js (4000 x 3000, ten layers, a folder, a mask),
// made once into the build's bench-data folder; without node the benchmark's own painted picture
// of the same size (files/psd_bench_picture.h) stands in, and the label says so. QV_BIG_PSD names
// another file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/tiles/pool_scope.h"
#include "files/psd_bench_picture.h"
#include "files/raster/photo_bench_picture.h"
#include "files/psd_saver.h"
#include "foundation/cx_image.h"
#include "platform/debug_output.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct child_run {
  bool ok = false;
  double wall_ms = 0;   // from the spawn to the exit
  long maxrss_kb = 0;   // the child's peak resident memory
  std::string out;      // what it printed
};

// Runs argv as a new process and waits for it; its output is collected, or thrown away when
// discard_output is set. extra_env is added to this process's environment.
child_run run_child(const std::vector<std::string>& args, bool discard_output,
                    const std::vector<std::string>& extra_env = {}) {
  child_run result;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text(extra_env);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (discard_output) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  } else {
    if (pipe(pipe_fds) != 0) return result;
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (!discard_output) close(pipe_fds[1]);
  if (spawned != 0) {
    if (!discard_output) close(pipe_fds[0]);
    return result;
  }
  if (!discard_output) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  result.maxrss_kb = usage.ru_maxrss;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// The number after `key ` in text, or a negative value.
double field(const std::string& text, const char* key) {
  const std::string k = std::string(key) + " ";
  const size_t at = text.find(k);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + k.size());
}

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  size_t from = 0;
  while (from <= dirs.size()) {
    const size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string candidate = dirs.substr(from, to - from) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

fs::path scratch() {
  const fs::path dir = fs::path(QV_BENCH_SCRATCH) / "bench-data";
  fs::create_directories(dir);
  return dir;
}

// npm ag-psd as the reference: the modules folder, or empty with why not in `missing`.
struct peer {
  std::string modules, missing;
};

const peer& ag_psd() {
  static const peer p = [] {
    peer q;
    const char* given = std::getenv("QV_AGPSD_MODULES");
    const std::string modules = given ? given : (fs::path(QV_BENCH_SCRATCH) / "agpsd" / "node_modules").string();
    if (!on_path("node"))
      q.missing = "node is not installed";
    else if (!fs::exists(fs::path(modules) / "ag-psd" / "package.json"))
      q.missing = "npm ag-psd is not installed in " + modules + " (scripts/bench.sh installs it)";
    else
      q.modules = modules;
    return q;
  }();
  return p;
}

std::vector<std::string> node_env() { return {"NODE_PATH=" + ag_psd().modules}; }

struct psd_input {
  std::string path, note;
};

const psd_input& big_psd() {
  static const psd_input input = [] {
    psd_input in;
    if (const char* given = std::getenv("QV_BIG_PSD")) {
      in.path = given;
      in.note = "QV_BIG_PSD";
      return in;
    }
    const fs::path big = scratch() / "big.psd";
    if (!fs::exists(big) && ag_psd().missing.empty()) {
      const fs::path tmp = scratch() / "big.psd.part";
      const child_run made = run_child({"node", std::string(QV_SHARED_BENCH) + "/make-big-psd.js", tmp.string()},
                                       true, node_env());
      if (made.ok) fs::rename(tmp, big);
    }
    if (fs::exists(big)) {
      in.path = big.string();
      in.note = "big.psd";
      return in;
    }
    // Without the peer, the benchmark's own picture of the same size and kind.
    const fs::path own = scratch() / "painted-4000x3000.psd";
    if (!fs::exists(own)) {
      paint::tile_pools_scope pools;
      hook_scope<hook<void(const char*)>> quiet(debug_output_hook, [](const char*) {});
      auto pic = qvbench::painted_picture(&pools.mgr);
      if (!paint::save_psd_file(pic.get(), own.string())) std::abort();
    }
    in.path = own.string();
    in.note = "own painted picture (" + ag_psd().missing + ")";
    return in;
  }();
  return input;
}

// A photo-like picture (gradients with grain), as the raster benchmarks use, saved once as PNG.
const std::string& photo_png() {
  static const std::string path = [] {
    const fs::path png = scratch() / "photo-4000x3000.png";
    if (!fs::exists(png)) {
      constexpr int w = 4000, h = 3000;
      paint::cx_image img(w, h, 24);
      qvbench::paint_photo(img, w, h);
      if (!img.save((png.string() + ".part.png"))) std::abort();
      fs::rename(png.string() + ".part.png", png);
    }
    return png.string();
  }();
  return path;
}

// The same picture saved once as JPEG.
const std::string& photo_jpeg() {
  static const std::string path = [] {
    const fs::path jpeg = scratch() / "photo-4000x3000.jpg";
    if (!fs::exists(jpeg)) {
      paint::cx_image img;
      if (!img.load(photo_png()) || !img.save(jpeg.string() + ".part.jpg")) std::abort();
      fs::rename(jpeg.string() + ".part.jpg", jpeg);
    }
    return jpeg.string();
  }();
  return path;
}

// One open in a new loader process: its own time for the open, or a failed run.
child_run open_in_child(const char* what, const std::string& path) {
  return run_child({QV_OPEN_CHILD, what, path}, false);
}

// with_peer runs ag-psd's reader after each open, for the ratio to it measured under the same
// load. The node process frees about a gigabyte as it ends; on some machines (virtual ones that
// hand freed memory back to their host) the next process to touch a few hundred megabytes of
// fresh memory then pays several times the usual cost. The open right after the peer is measured
// with that cost, the one without the peer between opens without it.
void open_psd_fresh_process(benchmark::State& state, bool with_peer) {
  const psd_input& input = big_psd();
  double ours = 0, peer_s = 0, cat_ms = 0, process_ms = 0, peak_kb = 0, decoded = 0, floor_ms = 0;
  int peer_runs = 0;
  for (auto _ : state) {
    const child_run cat = run_child({"cat", input.path}, true);
    const child_run run = open_in_child("psd", input.path);
    if (!run.ok || !cat.ok) {
      state.SkipWithError("the loader or cat failed");
      return;
    }
    const double ms = field(run.out, "ms");
    state.SetIterationTime(ms / 1e3);
    ours += ms;
    cat_ms += cat.wall_ms;
    process_ms += run.wall_ms;
    peak_kb = std::max(peak_kb, static_cast<double>(run.maxrss_kb));
    decoded = field(run.out, "decoded");
    const child_run floor = run_child({QV_OPEN_CHILD, "floor", input.path, std::to_string(static_cast<long long>(decoded))}, false);
    if (!floor.ok) {
      state.SkipWithError("the floor reference failed");
      return;
    }
    floor_ms += field(floor.out, "ms");
    if (with_peer && ag_psd().missing.empty()) {
      const child_run node = run_child({"node", std::string(QV_SHARED_BENCH) + "/agpsd-time.js", "read", input.path},
                                       false, node_env());
      const double s = field(node.out, "read");
      if (node.ok && s > 0) {
        peer_s += s;
        ++peer_runs;
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cat_ms"] = cat_ms / n;
  state.counters["x_cat"] = ours / cat_ms;
  state.counters["floor_ms"] = floor_ms / n;
  state.counters["x_floor"] = ours / floor_ms;
  state.counters["process_ms"] = process_ms / n;
  state.counters["peak_MB"] = peak_kb / 1024;
  state.counters["decoded_MB"] = decoded / (1 << 20);
  state.counters["peak_per_decoded"] = peak_kb * 1024 / decoded;
  if (!with_peer) {
    state.SetLabel(input.note);
  } else if (peer_runs > 0) {
    state.counters["agpsd_ms"] = peer_s * 1e3 / peer_runs;
    state.counters["x_agpsd"] = ours / n / (peer_s * 1e3 / peer_runs);
    state.SetLabel(input.note);
  } else {
    state.SetLabel(input.note + "; ag-psd reference skipped: " +
                   (ag_psd().missing.empty() ? std::string("its run failed") : ag_psd().missing));
  }
}

void BM_open_psd_4000x3000_10_layers_fresh_process(benchmark::State& state) { open_psd_fresh_process(state, true); }

// The same opens with no peer run between them, beside the same cat and floor.
void BM_open_psd_4000x3000_10_layers_fresh_process_no_peer_between(benchmark::State& state) {
  open_psd_fresh_process(state, false);
}

// The peer alone, so that the ratio column of scripts/bench.sh has it as the reference.
void BM_reference_agpsd_read_psd_4000x3000_10_layers_fresh_process(benchmark::State& state) {
  if (!ag_psd().missing.empty()) {
    state.SkipWithError(("ag-psd reference skipped: " + ag_psd().missing).c_str());
    for (auto _ : state) {
    }
    return;
  }
  const psd_input& input = big_psd();
  for (auto _ : state) {
    const child_run node = run_child({"node", std::string(QV_SHARED_BENCH) + "/agpsd-time.js", "read", input.path},
                                     false, node_env());
    const double s = field(node.out, "read");
    if (!node.ok || s <= 0) {
      state.SkipWithError("the ag-psd run failed");
      return;
    }
    state.SetIterationTime(s);
  }
  state.SetLabel(input.note);
}

// Our import of a file beside the plain decode of the same file by the library, each in a fresh
// process every round.
void import_beside_library(benchmark::State& state, const std::string& file, const std::string& library) {
  double ours = 0, reference = 0, peak_kb = 0, decoded = 0;
  for (auto _ : state) {
    const child_run run = open_in_child("image", file);
    const child_run plain = open_in_child(library.c_str(), file);
    if (!run.ok || !plain.ok) {
      state.SkipWithError("the loader failed");
      return;
    }
    const double ms = field(run.out, "ms");
    state.SetIterationTime(ms / 1e3);
    ours += ms;
    reference += field(plain.out, "ms");
    peak_kb = std::max(peak_kb, static_cast<double>(run.maxrss_kb));
    decoded = field(run.out, "decoded");
  }
  state.counters[library + "_ms"] = reference / static_cast<double>(state.iterations());
  state.counters["x_" + library] = ours / reference;
  state.counters["peak_MB"] = peak_kb / 1024;
  if (decoded > 0) state.counters["peak_per_decoded"] = peak_kb * 1024 / decoded;
}

void BM_import_png_4000x3000_fresh_process(benchmark::State& state) {
  import_beside_library(state, photo_png(), "libpng");
}

void BM_import_jpeg_4000x3000_fresh_process(benchmark::State& state) {
  import_beside_library(state, photo_jpeg(), "libjpeg");
}

void BM_reference_libjpeg_decode_4000x3000_fresh_process(benchmark::State& state) {
  const std::string& jpeg = photo_jpeg();
  for (auto _ : state) {
    const child_run plain = open_in_child("libjpeg", jpeg);
    if (!plain.ok) {
      state.SkipWithError("the reference failed");
      return;
    }
    state.SetIterationTime(field(plain.out, "ms") / 1e3);
  }
}

void BM_reference_libpng_decode_4000x3000_fresh_process(benchmark::State& state) {
  const std::string& png = photo_png();
  for (auto _ : state) {
    const child_run plain = open_in_child("libpng", png);
    if (!plain.ok) {
      state.SkipWithError("the reference failed");
      return;
    }
    state.SetIterationTime(field(plain.out, "ms") / 1e3);
  }
}

}  // namespace

// Registered first, so that no node run comes before it.
BENCHMARK(BM_open_psd_4000x3000_10_layers_fresh_process_no_peer_between)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_reference_agpsd_read_psd_4000x3000_10_layers_fresh_process)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_open_psd_4000x3000_10_layers_fresh_process)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_reference_libpng_decode_4000x3000_fresh_process)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_import_png_4000x3000_fresh_process)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_reference_libjpeg_decode_4000x3000_fresh_process)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_import_jpeg_4000x3000_fresh_process)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
