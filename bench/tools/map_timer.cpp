// Times exec -> first top-level window mapped on the X server: watches the root
// window for MapNotify, starts the program, prints the milliseconds until the
// first window of at least 320 x 200 is mapped and the CPU time the program's
// threads had used by then (on a loaded machine the CPU time varies less than
// the wall time), then ends the program (SIGTERM).
//   map_timer <timeout-ms> <program> [args...]   ->  "<wall ms> <cpu ms>"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>

namespace {

// CPU time of every thread of a process so far, from /proc/<pid>/task/*/schedstat (ns).
double CpuMs(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
  DIR* d = opendir(path);
  if (!d) return -1;
  double ns = 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char file[128];
    std::snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", int(pid), e->d_name);
    if (FILE* f = std::fopen(file, "r")) {
      unsigned long long run = 0;
      if (std::fscanf(f, "%llu", &run) == 1) ns += double(run);
      std::fclose(f);
    }
  }
  closedir(d);
  return ns / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: map_timer <timeout-ms> <program> [args...]\n");
    return 2;
  }
  const int timeoutMs = std::atoi(argv[1]);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "map_timer: no X display\n");
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  const int fd = xcb_get_file_descriptor(c);
  double ms = -1, cpu = -1;
  while (ms < 0) {
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (elapsed > timeoutMs) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 20000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && ms < 0) {
        auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, m->window), nullptr);
        if (g && g->width >= 320 && g->height >= 200) {
          ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
          cpu = CpuMs(child);
        }
        std::free(g);
      }
      std::free(e);
    }
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  xcb_disconnect(c);
  if (ms < 0) {
    std::fprintf(stderr, "map_timer: no window within %d ms\n", timeoutMs);
    return 1;
  }
  std::printf("%.1f %.1f\n", ms, cpu);
  return 0;
}
