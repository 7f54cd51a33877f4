/*
 * Runs a simulator either as an object in this program or as a child process driven over two
 * pipes. Start tries random port bases until one works and records what is running in Impl;
 * Control and Stop then go by which Impl member is set, not by the mode. The commands are checked
 * through a log file, which LogLines reads afresh on each call and WaitForLog polls. Start calls
 * Stop first, so a runner can be started again and keeps the same log path.
 */
#include "tests/support/sim_runner.h"

#include "sim/simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace zeb::test {

// At most one of sim and pid is set at a time. The defaults mean that nothing runs, and Stop
// brings the members back to them.
struct SimRunner::Impl {
  std::unique_ptr<sim::Simulator> sim;  // in-process
  pid_t pid = -1;                       // process
  int stdinFd = -1;
  int stdoutFd = -1;
};

namespace {

std::string MachineArg(const SimMachine& m) {
  std::string s = m.ip + ",model=" + std::to_string(m.model) + ",inputs=" + std::to_string(m.inputs) +
                  ",outputs=" + std::to_string(m.outputs);
  if (!m.mac.empty()) s += ",mac=" + m.mac;
  if (!m.videoBoard) s += ",video=none";
  return s;
}

std::string TempLogPath() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zeb-sim-XXXXXX";
  // mkstemp creates the file, which keeps the name taken; only the path is needed, so the
  // descriptor is closed at once.
  int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

// Reads the child's stdout until "ready" or "error" or the timeout.
bool WaitReady(int fd, pid_t pid) {
  // Output is collected across reads, because "ready" may arrive in pieces such as "rea" and "dy".
  std::string buf;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    // Waiting in slices of 100 ms lets the loop notice a child that exited, well before the 30 s
    // are over.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char c[256];
      ssize_t n = read(fd, c, sizeof c);
      if (n <= 0) return false;
      buf.append(c, size_t(n));
      if (buf.find("ready") != std::string::npos) return true;
      if (buf.find("error") != std::string::npos) return false;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
  }
  return false;
}

}  // namespace

SimRunner::SimRunner(std::vector<SimMachine> machines, Mode mode)
    : impl_(std::make_unique<Impl>()), machines_(std::move(machines)), mode_(mode) {}

SimRunner::~SimRunner() {
  Stop();
  if (!logPath_.empty()) std::remove(logPath_.c_str());
}

bool SimRunner::Start(uint32_t heartbeatMs) {
  Stop();
  if (logPath_.empty()) logPath_ = TempLogPath();
  std::mt19937 rng(std::random_device{}() ^ uint32_t(getpid()));
  // The bases run from 20000 to 31996 in steps of 4: a remainder of 2999 gives 20000 + 2999 * 4. A
  // base that fails costs one of the 20 attempts.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Below the ephemeral port range, so no outgoing socket holds it.
    uint16_t base = uint16_t(20000 + (rng() % 3000) * 4);
    if (mode_ == Mode::InProcess) {
      if (!extraArgs_.empty()) return false;  // options belong to a simulator process
      sim::Config cfg;
      cfg.basePort = base;
      cfg.logPath = logPath_;
      cfg.heartbeatMs = heartbeatMs;
      bool ok = true;
      for (const auto& m : machines_) {
        sim::MachineConfig mc;
        std::string err;
        // A machine that does not parse ends Start at once, since another port would not help.
        if (!sim::ParseMachineArg(MachineArg(m), &mc, &err)) ok = false;
        cfg.machines.push_back(mc);
      }
      if (!ok) return false;
      auto s = std::make_unique<sim::Simulator>(cfg);
      std::string err;
      if (s->Start(&err)) {
        impl_->sim = std::move(s);
        base_ = base;
        return true;
      }
      continue;
    }
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting the parent's pipe ends. If it held the write
    // end of its own stdin, closing ours in Stop would never give it end of file. The dup2 copies
    // on 0 and 1 do not carry the flag and stay open.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    std::vector<std::string> args = {std::string(ZEB_BIN_DIR) + "/zeb-sim", "--port", std::to_string(base),
                                     "--log", logPath_, "--control", "stdin",
                                     "--heartbeat-ms", std::to_string(heartbeatMs)};
    for (const auto& m : machines_) {
      args.push_back("--machine");
      args.push_back(MachineArg(m));
    }
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv failed; _exit leaves without running the test program's exit
      // handlers in the child.
      _exit(127);
    }
    close(in[0]);
    // With our copy of the write end closed, a read in WaitReady sees end of file once the child
    // is gone.
    close(out[1]);
    if (pid < 0) {
      close(in[1]);
      close(out[0]);
      return false;
    }
    bool ready = WaitReady(out[0], pid);
    if (ready) {
      impl_->pid = pid;
      impl_->stdinFd = in[1];
      impl_->stdoutFd = out[0];
      base_ = base;
      return true;
    }
    close(out[0]);
    close(in[1]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return false;
}

// Does nothing when nothing runs. A child process first gets the chance to end by itself: 50
// checks 20 ms apart, about 1 s, and then SIGKILL. Either way waitpid collects it, so no zombie
// stays behind.
void SimRunner::Stop() {
  if (impl_->sim) {
    impl_->sim->Stop();
    impl_->sim.reset();
  }
  if (impl_->pid > 0) {
    if (impl_->stdinFd >= 0) close(impl_->stdinFd);  // end of stdin ends the simulator
    impl_->stdinFd = -1;
    if (impl_->stdoutFd >= 0) close(impl_->stdoutFd);
    impl_->stdoutFd = -1;
    for (int i = 0; i < 50; ++i) {
      if (waitpid(impl_->pid, nullptr, WNOHANG) == impl_->pid) {
        impl_->pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (impl_->pid > 0) {
      kill(impl_->pid, SIGKILL);
      waitpid(impl_->pid, nullptr, 0);
      impl_->pid = -1;
    }
  }
}

std::vector<std::string> SimRunner::LogLines() const {
  std::vector<std::string> lines;
  std::ifstream f(logPath_);
  std::string line;
  while (std::getline(f, line)) lines.push_back(line);
  return lines;
}

std::string SimRunner::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
  auto until = std::chrono::steady_clock::now() + timeout;
  // The log is searched before the clock is checked, so even a timeout of 0 looks once. The search
  // begins at the top of the file, so a line logged before the call matches too.
  for (;;) {
    for (const auto& l : LogLines())
      if (l.find(text) != std::string::npos) return l;
    if (std::chrono::steady_clock::now() >= until) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool SimRunner::Control(const std::string& line) {
  if (impl_->sim) return impl_->sim->Control(line) == "ok";
  if (impl_->stdinFd < 0) return false;
  std::string l = line + "\n";
  if (write(impl_->stdinFd, l.data(), l.size()) != ssize_t(l.size())) return false;
  // One reply line per control line.
  std::string reply;
  char c;
  // Reading one byte at a time stops exactly at the newline and leaves anything after it in the
  // pipe for the next call.
  while (reply.find('\n') == std::string::npos) {
    pollfd p{impl_->stdoutFd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0 || read(impl_->stdoutFd, &c, 1) != 1) return false;
    reply.push_back(c);
  }
  if (reply != "ok\n") fprintf(stderr, "sim: %s", reply.c_str());  // kept in the test log for a failing check
  return reply == "ok\n";
}

}  // namespace zeb::test
