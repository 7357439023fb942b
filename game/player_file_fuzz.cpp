// Fuzz target for player.dat: the input is the whole file. Every record is decoded, encoded
// again and decoded to the same bytes, and the file-wide readers (count, search by name, alias
// check) run over it. Any exception, a crash or a sanitizer report is a fault: a damaged
// record is data, not an error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/player.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("TMPDIR") == nullptr) setenv("TMPDIR", "/dev/shm", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ak::testing::TempDir dir;
  dir.Write(ak::kPlayerFile, bytes);
  ak::Files files(dir.path());
  ak::RecordFile f = ak::RecordFile::Open(files, ak::kPlayerFile);

  const int32_t count = ak::CountPlayers(f);
  if (static_cast<size_t>(count) != size / ak::kPlayerRecordSize) std::abort();
  for (int32_t n = 1; n <= count; ++n) {
    ak::PlayerRecord r = ak::ReadPlayer(f, n);
    const std::string once = ak::EncodePlayerRecord(r);
    const std::string twice = ak::EncodePlayerRecord(ak::DecodePlayerRecord(once));
    if (once.size() != ak::kPlayerRecordSize || twice != once) {
      std::fprintf(stderr, "record %d does not survive a write and a read\n", n);
      std::abort();
    }
    // The name the door would search for finds this record or an earlier one.
    const int32_t found = ak::SearchPlayer(f, count, r.RealName);
    if (!r.RealName.empty() && (found < 1 || found > n)) {
      std::fprintf(stderr, "record %d is not found by its own name\n", n);
      std::abort();
    }
    ak::AliasInUse(f, count, r.PlayerAlias);
  }
  ak::SearchPlayer(f, count, "JOHN DOE");
  ak::AliasInUse(f, count, "Rex");
  return 0;
}
