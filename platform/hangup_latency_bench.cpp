// How soon a pause notices that the caller's connection closed: the time from the close to
// the carrier-loss event leaving SystemClock::Sleep (the goal is well under 100 ms; the pause
// itself is 2 seconds). Manual time: only that span is measured.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/transport_socket.h"
#include "platform/transport_stdio.h"

namespace ak {
namespace {

using Steady = std::chrono::steady_clock;

struct HungUp {};

// Sleeps in `t`'s pause while another thread closes `far_fd` after a moment.
void MeasureOnePause(benchmark::State& state, Transport& t, int far_fd) {
  t.SetCarrierLossHandler([] { throw HungUp{}; });
  t.EnableCarrierLossEvent(true);
  std::atomic<int64_t> closed_at{0};
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    closed_at = Steady::now().time_since_epoch().count();
    close(far_fd);
  });
  SystemClock clock;
  Steady::time_point woke{};
  try {
    clock.Sleep(2);
    woke = Steady::now();
    state.SkipWithError("the pause ran its whole time");
  } catch (const HungUp&) {
    woke = Steady::now();
  }
  closer.join();
  Steady::time_point closed{Steady::duration(closed_at.load())};
  state.SetIterationTime(std::chrono::duration<double>(woke - closed).count());
}

void BM_PauseNoticesClosedSocket(benchmark::State& state) {
  InstallHangupSignals();
  for (auto _ : state) {
    int fd[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fd);
    SocketTransport t(fd[0], false);
    t.Open();
    MeasureOnePause(state, t, fd[1]);
    t.Close();
    close(fd[0]);
  }
}

void BM_PauseNoticesClosedPtyMaster(benchmark::State& state) {
  InstallHangupSignals();
  for (auto _ : state) {
    int master = -1, slave = -1;
    openpty(&master, &slave, nullptr, nullptr, nullptr);
    {
      StdioTransport t(slave, slave);
      t.Open();
      MeasureOnePause(state, t, master);
    }
    close(slave);
  }
}

BENCHMARK(BM_PauseNoticesClosedSocket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PauseNoticesClosedPtyMaster)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace ak
