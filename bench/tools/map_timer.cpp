// Times exec -> first top-level window mapped on the X server: watches the root
// window for MapNotify, starts the program, prints the milliseconds until the
// first window of at least 320 x 200 is mapped and the CPU time the program's
// threads had used by then (on a loaded machine the CPU time varies less than
// the wall time), then ends the program (SIGTERM).
// With --link it also waits for the device link to start (the program owns a
// UDP socket) and prints when it did.
//   map_timer <timeout-ms> [--link] <program> [args...]
//     ->  "<map ms> <cpu ms> <link ms or -1>"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>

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
    char file[320];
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

// Inodes of the UDP sockets of the system, from /proc/net/udp and udp6.
std::set<unsigned long> UdpInodes() {
  std::set<unsigned long> out;
  for (const char* file : {"/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream f(file);
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
      // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
      char buf[16][64];
      int n = std::sscanf(line.c_str(), "%63s %63s %63s %63s %63s %63s %63s %63s %63s %63s", buf[0], buf[1], buf[2],
                          buf[3], buf[4], buf[5], buf[6], buf[7], buf[8], buf[9]);
      if (n == 10) out.insert(std::strtoul(buf[9], nullptr, 10));
    }
  }
  return out;
}

// True once the process owns a UDP socket.
bool OwnsUdpSocket(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/fd", int(pid));
  DIR* d = opendir(path);
  if (!d) return false;
  std::set<unsigned long> sockets;
  while (dirent* e = readdir(d)) {
    char link[320], target[128];
    std::snprintf(link, sizeof link, "%s/%s", path, e->d_name);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1) sockets.insert(inode);
  }
  closedir(d);
  if (sockets.empty()) return false;
  for (unsigned long inode : UdpInodes())
    if (sockets.count(inode)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: map_timer <timeout-ms> [--link] <program> [args...]\n");
    return 2;
  }
  const int timeoutMs = std::atoi(argv[1]);
  const bool watchLink = std::strcmp(argv[2], "--link") == 0;
  if (watchLink) ++argv;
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
  double ms = -1, cpu = -1, link = -1;
  auto now = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(); };
  while (ms < 0 || (watchLink && link < 0)) {
    if (now() > timeoutMs) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, watchLink ? 1000 : 20000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
    if (watchLink && link < 0 && OwnsUdpSocket(child)) link = now();
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const int type = e->response_type & 0x7F;
      if (type == XCB_MAP_NOTIFY && ms < 0) {
        auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, m->window), nullptr);
        if (g && g->width >= 320 && g->height >= 200) {
          ms = now();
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
  std::printf("%.1f %.1f %.1f\n", ms, cpu, link);
  return 0;
}
