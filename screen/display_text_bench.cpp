// DisplayText on a typical coded game line for an ANSI caller with colours, mirrored on the
// local screen.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/platform.h"
#include "screen/screen.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

void BM_DisplayTextCodedLine(benchmark::State& state) {
  ak::testing::TempDir dir;
  FakeClock clock;
  ScriptedRandom random;
  Console console;
  Files files(dir.path());
  FakeTransport transport;
  transport.Open();
  Platform platform{clock, random, console, files, &transport};
  CallerState cs;
  cs.LocalMode = 0;
  cs.LocalDisplay = -1;
  cs.AnsiMode = -1;
  cs.ColorMode = -1;
  Screen screen(cs, platform);

  // 60 visible characters in four segments, one of them dim.
  const std::string line =
      "~Spike~ hits you *^BIG TIME^ for {12} points and you have `140` left.";
  size_t bytes = 0;
  for (auto _ : state) {
    screen.DisplayText(line, 14, 0, 0, 0, 12, 10, 0, 0, 0, 1);
    transport.Flush();
    bytes += transport.sent.size();
    transport.sent.clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DisplayTextCodedLine);

}  // namespace
}  // namespace ak
