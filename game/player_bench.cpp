// The player search over a large player.dat: the whole scan a caller's sign-on costs when the
// name is the last one in the file, or not there at all.
#include <benchmark/benchmark.h>

#include "game/player.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

constexpr int kPlayers = 100000;

struct LargePlayerFile {
  LargePlayerFile() : files(dir.path()) {
    std::string data;
    data.reserve(static_cast<size_t>(kPlayers) * kPlayerRecordSize);
    PlayerRecord r;
    r.LastDate = "01-01-2026";
    r.WeaponName = r.ProtectionName = "Nothing";
    r.KilledToday = "N";
    for (int i = 1; i <= kPlayers; ++i) {
      r.RealName = "Caller Number " + std::to_string(i);
      r.PlayerAlias = "Alias" + std::to_string(i);
      data += EncodePlayerRecord(r);
    }
    dir.Write("player.dat", data);
  }
  testing::TempDir dir;
  Files files;
};

LargePlayerFile& File() {
  static LargePlayerFile f;
  return f;
}

// What FindPlayer does with the file: open, lock for reading, count, scan, read the record
// found.
void FindIn(benchmark::State& state, const std::string& name, int32_t expected) {
  LargePlayerFile& f = File();
  for (auto _ : state) {
    RecordFile file = RecordFile::Open(f.files, kPlayerFile);
    RecordFile::Lock lock(file, RecordFile::Lock::kShared);
    int32_t count = CountPlayers(file);
    int32_t n = SearchPlayer(file, count, name);
    if (n != expected) state.SkipWithError("wrong record");
    if (n != 0) benchmark::DoNotOptimize(ReadPlayer(file, n));
  }
}

void BM_FindPlayerLastOf100k(benchmark::State& state) {
  FindIn(state, "caller number 100000", kPlayers);
}
void BM_FindPlayerAbsentFrom100k(benchmark::State& state) { FindIn(state, "New Caller", 0); }
void BM_AliasCheckOver100k(benchmark::State& state) {
  LargePlayerFile& f = File();
  for (auto _ : state) {
    RecordFile file = RecordFile::Open(f.files, kPlayerFile);
    RecordFile::Lock lock(file, RecordFile::Lock::kShared);
    benchmark::DoNotOptimize(AliasInUse(file, CountPlayers(file), "Fresh"));
  }
}

BENCHMARK(BM_FindPlayerLastOf100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPlayerAbsentFrom100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AliasCheckOver100k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ak
