// asphsim at the size a sysop runs it: 100 players over 60 game days with the shipped limits,
// on two threads (the goal: under 10 seconds on a two-core machine). The careful strategy
// alone, and all three strategies (three times the players).
#include <benchmark/benchmark.h>

#include "testing/temp_dir.h"
#include "tools/asphsim/simulation.h"

namespace ak::sim {
namespace {

void Run(benchmark::State& state, std::vector<StrategyKind> strategies) {
  SimOptions o;
  o.players = 100;
  o.days = 60;
  o.jobs = 2;
  o.game = ak::testing::SourceDir() + "/data";
  o.strategies = std::move(strategies);
  long calls = 0;
  for (auto _ : state) {
    SimResult r = RunSimulation(o);
    for (const PlayerRun& p : r.players) calls += p.calls;
  }
  state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}

void BM_HundredCarefulPlayersSixtyDays(benchmark::State& state) {
  Run(state, {StrategyKind::kCareful});
}
BENCHMARK(BM_HundredCarefulPlayersSixtyDays)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_HundredPlayersOfEachStrategySixtyDays(benchmark::State& state) {
  Run(state, {kAllStrategies.begin(), kAllStrategies.end()});
}
BENCHMARK(BM_HundredPlayersOfEachStrategySixtyDays)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace ak::sim
