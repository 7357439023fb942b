// An idle door: InputField waiting for a caller on a real socket transport with the system
// clock. Reports the CPU time the process used over 10 seconds of waiting (the goal is well
// under 1% of a CPU), and how soon a key typed by the caller comes back as its echo.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kit/door.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/monitor_server.h"
#include "platform/random.h"
#include "platform/transport_socket.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads what the door sends until `want` has come or a second has passed.
bool ReadUntil(int fd, const std::string& want) {
  std::string got;
  double until = Now() + 1;
  while (got.find(want) == std::string::npos) {
    double left = until - Now();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
  }
  return true;
}

struct IdleDoor {
  IdleDoor() : files(dir.path()), platform{clock, random, console, files, nullptr}, door(platform) {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    transport = std::make_unique<SocketTransport>(fds[0], false);
    transport->Open();
    platform.transport = transport.get();
    CallerState& cs = door.cs();
    cs.LocalMode = 0;
    cs.LocalDisplay = -1;
    cs.AnsiMode = -1;
    cs.ColorMode = -1;
    cs.BaudRate = "38400";
    cs.Esc = "\x1b";
    cs.CrLf = "\r\n";
    cs.CursorRow = cs.CursorCol = 1;
    cs.TimeLeftAtEntry = 999;
    DateTime t = clock.Now();
    cs.DoorStartMinute = cs.LogonMinute = static_cast<int16_t>(t.hour * 60 + t.minute);
    cs.KeyboardTimeout = 3600;
    door.RefreshStatusLine();
  }
  ~IdleDoor() {
    transport->Close();
    close(fds[0]);
    close(fds[1]);
  }

  testing::TempDir dir;
  SystemClock clock;
  SystemRandom random;
  Console console;
  Files files;
  Platform platform;
  Door door;
  int fds[2] = {-1, -1};
  std::unique_ptr<SocketTransport> transport;
};

void BM_IdleInputField(benchmark::State& state) {
  for (auto _ : state) {
    IdleDoor d;
    const int peer = d.fds[1];
    double cpuIdle = 0, worstEcho = 0, totalEcho = 0;
    constexpr int kKeys = 50;
    std::thread caller([&] {
      // Let the door settle into its wait, then measure 10 quiet seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      double before = CpuSeconds();
      std::this_thread::sleep_for(std::chrono::seconds(10));
      cpuIdle = CpuSeconds() - before;
      for (int i = 0; i < kKeys; ++i) {
        char key = static_cast<char>('a' + i % 26);
        double sent = Now();
        [[maybe_unused]] ssize_t n = write(peer, &key, 1);
        bool echoed = ReadUntil(peer, std::string(1, key) + "\x1b[0m");
        double took = echoed ? Now() - sent : 1.0;
        worstEcho = std::max(worstEcho, took);
        totalEcho += took;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      [[maybe_unused]] ssize_t n = write(peer, "\r", 1);
    });
    d.door.InputField(0, 0, 10, 0, 2, "", 11, 0, 0, 0, 1);
    caller.join();
    state.counters["idle_cpu_percent"] = cpuIdle / 10.0 * 100.0;
    state.counters["echo_ms_worst"] = worstEcho * 1000.0;
    state.counters["echo_ms_mean"] = totalEcho / kKeys * 1000.0;
  }
}

BENCHMARK(BM_IdleInputField)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ak

namespace ak {
namespace {

// Keystroke to echo for the caller while the door serves its sysop's monitors: none, one
// that reads everything, and one that attached and never reads again (argument 0, 1, 2).
// The three should be within 10% of each other (the median; the machine's noise shows in
// the 90th percentile).
void BM_EchoWithMonitors(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    IdleDoor d;
    MonitorServer monitors(d.dir.path());
    d.door.Monitors = &monitors;
    if (!monitors.Listen(1)) state.SkipWithError(monitors.error().c_str());
    int monitor = -1;
    std::thread reader;
    if (kind > 0) {
      monitor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", monitors.socket_path().c_str());
      connect(monitor, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      std::string watch = EncodeMessage(MonitorMessage::kWatch, "");
      [[maybe_unused]] ssize_t n = write(monitor, watch.data(), watch.size());
      if (kind == 1) {
        reader = std::thread([monitor] {
          char buf[65536];
          while (read(monitor, buf, sizeof buf) > 0) {
          }
        });
      }
    }
    const int peer = d.fds[1];
    constexpr int kKeys = 300;
    std::vector<double> took(kKeys);
    std::thread caller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (int i = 0; i < kKeys; ++i) {
        // Typing a line and erasing it again changes the screen with every key.
        bool erase = (i / 40) % 2 == 1;
        char key = erase ? '\b' : static_cast<char>('a' + i % 26);
        double sent = Now();
        [[maybe_unused]] ssize_t n = write(peer, &key, 1);
        bool echoed = ReadUntil(peer, erase ? std::string("\b \b") : std::string(1, key));
        took[static_cast<size_t>(i)] = echoed ? Now() - sent : 1.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      [[maybe_unused]] ssize_t n = write(peer, "\r", 1);
    });
    d.door.InputField(0, 0, 10, 0, 2, "", 11, 0, 0, 0, 1);
    caller.join();
    if (monitor >= 0) shutdown(monitor, SHUT_RDWR);
    if (reader.joinable()) reader.join();
    if (monitor >= 0) close(monitor);
    d.door.Monitors = nullptr;
    std::sort(took.begin(), took.end());
    state.counters["echo_us_median"] = took[kKeys / 2] * 1e6;
    state.counters["echo_us_p90"] = took[kKeys * 9 / 10] * 1e6;
  }
}

BENCHMARK(BM_EchoWithMonitors)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ak
