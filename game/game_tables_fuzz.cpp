// Fuzz target for the game's text files: the input is in turn asphalt.cfg, a shop table,
// punks.dat and the top-ten score file, each read the way the game reads it. A run-time error
// (the game's error trap reports it) is a fine outcome; any other exception, a crash or a
// sanitizer report is a fault. The score file's first line names where the bulletins go, so
// the bulletins are formatted, never written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bulletin/topten.h"
#include "platform/item_reader.h"
#include "game/tables.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

namespace {

template <typename F>
void Tolerating(F f) {
  try {
    f();
  } catch (const ak::RuntimeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("TMPDIR") == nullptr) setenv("TMPDIR", "/dev/shm", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  ak::ItemReader items(text);
  for (size_t i = 0; i <= text.size() && items.Next(); ++i) {
  }

  ak::testing::TempDir dir;
  ak::Files files(dir.path());
  dir.Write(ak::kConfigFile, text);
  Tolerating([&] { ak::ReadGameConfig(files); });

  dir.Write(ak::kWeaponsFile, text);
  Tolerating([&] {
    for (const ak::ShopItem& item : ak::ReadShopTable(files, ak::kWeaponsFile)) {
      item.Number();
      item.Price();
      item.BuyBack();
      item.Bonus();
    }
  });
  Tolerating([&] { ak::FindShopItem(files, ak::kWeaponsFile, 3); });

  dir.Write(ak::kPunksFile, text);
  Tolerating([&] { ak::FindPunk(files, 1); });
  Tolerating([&] { ak::FindPunk(files, 40); });

  dir.Write(ak::ScoreFileName("asphalt"), text);
  Tolerating([&] {
    ak::TopTenTable t = ak::ReadTopTen(files, "asphalt");
    ak::PlaceScore(t, 123456, "JOHN DOE");
    ak::FormatTopTen(t, "Asphalt Kings", ak::DateTime{2026, 12, 12, 14, 0, 0});
  });
  return 0;
}
