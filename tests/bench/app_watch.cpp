// qv_app_watch: times a program as a user meets it on an X display (scripts/app_bench.sh runs it
// under Xvfb). It starts the program, looks at the display every few milliseconds and prints
//   mapped_ms <launch to the first top-level window of the program being viewable>
// and, when a line is given, also
//   line_ms <launch to the program's first line of standard output that begins with that text>
// (quorvalin says "quorvalin: started" when its start-up is over and the loop is free), and,
// when a title is given, also
//   frame_ms <launch to the first frame whose middle matches the settled one>
//   settled_ms <launch to the last change of that middle>
//   frame_user_ms, frame_sys_ms <the CPU time all threads of the program had taken, in user mode
//     and in the system, when the first frame was seen (clock-tick resolution, 10 ms)>
// The "middle" is the central half (each way) of the largest viewable window of the program whose
// title contains the given text; the settled frame is the one that has not changed for
// --settle milliseconds. The middles of all large windows (320 x 240 and more) are watched from
// their mapping on, so a window that shows the picture before its title names it is timed from
// the pixels. The program is ended (SIGTERM, then SIGKILL) once the figures are known.
//
//   qv_app_watch [--title TEXT] [--settle MS] [--line TEXT] [--timeout S] [--shot FILE.ppm] -- program args...
//
// --shot writes the settled window whole as a binary PPM, for a look at what was timed.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

std::string property_text(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
  std::string text;
  if (r) {
    text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
  }
  return text;
}

long property_cardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  long v = -1;
  if (r && xcb_get_property_value_length(r) >= 4) v = *static_cast<const uint32_t*>(xcb_get_property_value(r));
  std::free(r);
  return v;
}

struct shown_window {
  xcb_window_t id;
  int width, height;
};

struct found {
  bool any_viewable = false;
  xcb_window_t titled = XCB_WINDOW_NONE;
  int width = 0, height = 0;
  std::vector<shown_window> large;  // viewable windows of at least 320 x 240
};

// The program's viewable top-level windows (direct children of the root: Xvfb runs no window
// manager), the large ones among them, and the largest whose title holds `title`.
found look(xcb_connection_t* c, xcb_window_t root, pid_t pid, const std::string& title, xcb_atom_t pid_atom,
           xcb_atom_t name_atom, xcb_atom_t utf8) {
  found f;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return f;
  const xcb_window_t* kids = xcb_query_tree_children(tree);
  const int n = xcb_query_tree_children_length(tree);
  for (int i = 0; i < n; ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable || property_cardinal(c, kids[i], pid_atom) != pid) continue;
    f.any_viewable = true;
    if (title.empty()) continue;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
    if (!g) continue;
    const int width = g->width, height = g->height;
    std::free(g);
    if (width >= 320 && height >= 240) f.large.push_back({kids[i], width, height});
    // The largest titled window: a progress window may name the file too.
    if (f.titled != XCB_WINDOW_NONE && width * height <= f.width * f.height) continue;
    if (property_text(c, kids[i], name_atom, utf8).find(title) == std::string::npos &&
        property_text(c, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING).find(title) == std::string::npos)
      continue;
    f.titled = kids[i];
    f.width = width;
    f.height = height;
  }
  std::free(tree);
  return f;
}

uint64_t fnv1a(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The hash of a rectangle of the window, or 0 when it cannot be read.
uint64_t hash_of(xcb_connection_t* c, xcb_window_t w, int x, int y, int width, int height) {
  xcb_get_image_reply_t* img = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
      nullptr);
  if (!img) return 0;
  const uint64_t h = fnv1a(xcb_get_image_data(img), static_cast<size_t>(xcb_get_image_data_length(img))) | 1;
  std::free(img);
  return h;
}

bool write_ppm(xcb_connection_t* c, xcb_window_t w, int width, int height, const char* path) {
  xcb_get_image_reply_t* img = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<uint16_t>(width),
                       static_cast<uint16_t>(height), ~0u),
      nullptr);
  if (!img) return false;
  const uint8_t* p = xcb_get_image_data(img);
  const size_t bpp = static_cast<size_t>(xcb_get_image_data_length(img)) / (static_cast<size_t>(width) * height);
  FILE* f = std::fopen(path, "wb");
  if (!f || bpp < 3) {
    if (f) std::fclose(f);
    std::free(img);
    return false;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // 24-bit Xvfb screens keep pixels as B, G, R, unused.
    const uint8_t rgb[3] = {p[i * bpp + 2], p[i * bpp + 1], p[i * bpp]};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
  std::free(img);
  return true;
}

// The CPU time of all threads of the process so far (user, system) in milliseconds, or negative
// values when it cannot be read.
std::pair<double, double> cpu_of(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return {-1, -1};
  char text[1024];
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = 0;
  // Past the name in parentheses (which may hold spaces): the state is field 3, utime field 14.
  const char* p = std::strrchr(text, ')');
  if (!p) return {-1, -1};
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
    return {-1, -1};
  const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return {static_cast<double>(utime) * tick_ms, static_cast<double>(stime) * tick_ms};
}

// The program's standard output, read as it comes without waiting, until a line begins with
// the text asked for.
struct output_watch {
  int fd = -1;
  std::string wanted, text;
  bool seen = false;
  // Reads what is there; true once the line has come.
  bool poll() {
    if (seen || fd < 0) return seen;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    for (size_t at = 0; at < text.size();) {
      if (text.compare(at, wanted.size(), wanted) == 0) return seen = true;
      const size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return false;
  }
};

void end_child(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string title, shot, line;
  double settle_ms = 2000, timeout_s = 120;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--title") && i + 1 < argc)
      title = argv[++i];
    else if (!std::strcmp(argv[i], "--settle") && i + 1 < argc)
      settle_ms = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
      timeout_s = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc)
      shot = argv[++i];
    else if (!std::strcmp(argv[i], "--line") && i + 1 < argc)
      line = argv[++i];
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr,
                 "usage: qv_app_watch [--title TEXT] [--settle MS] [--line TEXT] [--timeout S] [--shot F] -- program args\n");
    return 2;
  }
  // A loaded X server may refuse a connection for a moment: a few tries.
  xcb_connection_t* c = nullptr;
  for (int attempt = 0; attempt < 20; ++attempt) {
    c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) break;
    xcb_disconnect(c);
    c = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (!c) {
    std::fprintf(stderr, "qv_app_watch: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t pid_atom = atom(c, "_NET_WM_PID"), name_atom = atom(c, "_NET_WM_NAME"),
                   utf8 = atom(c, "UTF8_STRING");

  output_watch out;
  out.wanted = line;
  int pipe_fds[2] = {-1, -1};
  if (!line.empty() && pipe2(pipe_fds, O_CLOEXEC) != 0) return 2;
  const auto t0 = clock_type::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (pipe_fds[1] >= 0) dup2(pipe_fds[1], STDOUT_FILENO);
    else std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execvp(argv[i + 1], argv + i + 1);
    _exit(127);
  }
  if (pid < 0) return 2;
  if (pipe_fds[1] >= 0) {
    close(pipe_fds[1]);
    out.fd = pipe_fds[0];
    fcntl(out.fd, F_SETFL, O_NONBLOCK);
  }
  double line_at = -1;

  double mapped = -1, changed = -1;
  uint64_t last = 0;
  struct frame {
    double ms;
    uint64_t hash;
    std::pair<double, double> cpu;  // the program's user and system time then
  };
  // Each change of the middle of each large window, by window: a window may show the picture
  // before its title names it, and the frame counts from when the pixels came.
  std::map<xcb_window_t, std::vector<frame>> frames;
  xcb_window_t watched = XCB_WINDOW_NONE;
  double titled_at = -1;
  int status = 0;
  bool ok = false;
  while (ms_since(t0) < timeout_s * 1000) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "qv_app_watch: the program ended early\n");
      return 1;
    }
    const found f = look(c, root, pid, title, pid_atom, name_atom, utf8);
    const double now = ms_since(t0);
    if (line_at < 0 && out.poll()) line_at = ms_since(t0);
    if (f.any_viewable && mapped < 0) mapped = now;
    if (mapped >= 0 && title.empty() && (line.empty() || line_at >= 0)) {
      ok = true;
      break;
    }
    std::vector<shown_window> hashed = f.large;
    if (f.titled != XCB_WINDOW_NONE && f.width >= 4 && f.height >= 4 && (f.width < 320 || f.height < 240))
      hashed.push_back({f.titled, f.width, f.height});
    for (const shown_window& w : hashed) {
      const uint64_t h = hash_of(c, w.id, w.width / 4, w.height / 4, w.width / 2, w.height / 2);
      std::vector<frame>& seen = frames[w.id];
      if (h != 0 && (seen.empty() || seen.back().hash != h)) seen.push_back({now, h, cpu_of(pid)});
    }
    if (f.titled != XCB_WINDOW_NONE && !frames[f.titled].empty()) {
      const frame& latest = frames[f.titled].back();
      // The settling counts from the title naming the file at the earliest: a window may stand
      // unchanged (unpainted, or as it was) for longer than the settling while the file loads.
      if (f.titled != watched || latest.hash != last) {
        if (f.titled != watched) titled_at = now;
        watched = f.titled;
        last = latest.hash;
        changed = latest.ms;
      } else if (now - std::max(changed, titled_at) >= settle_ms) {
        if (!shot.empty() && !write_ppm(c, f.titled, f.width, f.height, shot.c_str()))
          std::fprintf(stderr, "qv_app_watch: no shot written\n");
        ok = true;
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  end_child(pid);
  if (out.fd >= 0) close(out.fd);
  xcb_disconnect(c);
  if (!ok) {
    std::fprintf(stderr, "qv_app_watch: timed out\n");
    return 1;
  }
  std::printf("mapped_ms %.1f\n", mapped);
  if (!line.empty()) std::printf("line_ms %.1f\n", line_at);
  if (!title.empty()) {
    const std::vector<frame>& seen = frames[watched];
    const frame* first = &seen.back();
    for (const frame& f : seen)
      if (f.hash == last) {
        first = &f;
        break;
      }
    std::printf("frame_ms %.1f\nsettled_ms %.1f\nchanges %zu\nframe_user_ms %.0f\nframe_sys_ms %.0f\n", first->ms,
                changed, seen.size(), first->cpu.first, first->cpu.second);
  }
  return 0;
}
