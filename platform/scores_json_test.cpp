#include "platform/scores_json.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

TEST(ScoresJsonTest, TheWholeFileByteForByte) {
  ScoresSnapshot s;
  s.game = "Asphalt Kings";
  s.written = {2026, 3, 4, 5, 6, 7};
  s.players = 12;
  s.lastWinner = "Viper";
  // CP437 letters become UTF-8; quotes, backslashes and the HTML-significant characters are
  // escaped; a control byte is the glyph a DOS screen shows for it.
  s.topTen = {{1, "Se\xA4or \"Q\" \\o/", 48211},
              {2, "<b>&amp;</b>", 7},
              {3, "Smile\x01 \xB0\xDB", -5}};
  EXPECT_EQ(FormatScoresJson(s),
            "{\n"
            "  \"schema\": 1,\n"
            "  \"game\": \"Asphalt Kings\",\n"
            "  \"written\": \"2026-03-04T05:06:07\",\n"
            "  \"players\": 12,\n"
            "  \"lastWinner\": \"Viper\",\n"
            "  \"topTen\": [\n"
            "    {\"rank\": 1, \"alias\": \"Se\xC3\xB1or \\\"Q\\\" \\\\o/\", \"points\": 48211},\n"
            "    {\"rank\": 2, \"alias\": \"\\u003cb\\u003e\\u0026amp;\\u003c/b\\u003e\", "
            "\"points\": 7},\n"
            "    {\"rank\": 3, \"alias\": \"Smile\xE2\x98\xBA \xE2\x96\x91\xE2\x96\x88\", "
            "\"points\": -5}\n"
            "  ]\n"
            "}\n");

  ScoresSnapshot none;
  none.game = "Asphalt Kings";
  EXPECT_EQ(FormatScoresJson(none),
            "{\n  \"schema\": 1,\n  \"game\": \"Asphalt Kings\",\n"
            "  \"written\": \"2000-01-01T00:00:00\",\n  \"players\": 0,\n"
            "  \"lastWinner\": null,\n  \"topTen\": []\n}\n");
}

TEST(ScoresJsonTest, BesideThePlainBulletinUnderItsBaseName) {
  const std::pair<const char*, const char*> cases[] = {
      {"asphalt.BLT", "asphalt.json"},
      {"BULLETIN.5", "BULLETIN.json"},
      {"C:\\BBS\\TOPTEN", "C:\\BBS\\TOPTEN.json"},
      {"/var/www/bbs/top.ten.txt", "/var/www/bbs/top.ten.json"},
      {"..\\BBS\\TOPTEN", "..\\BBS\\TOPTEN.json"},  // the dots belong to a directory
      {"../bbs/topten", "../bbs/topten.json"},
      {"C:\\BBS.D\\TOP", "C:\\BBS.D\\TOP.json"},
  };
  for (auto [bulletin, json] : cases) EXPECT_EQ(ScoresJsonPath(bulletin), json) << bulletin;
}

TEST(ScoresJsonTest, TheLastWinnerFromItsFile) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"\"Viper               \"\r\n", "Viper"},
      {"\"Big Al\"", "Big Al"},
      {"\"\"\r\n", ""},      // a winner without an alias is still a winner
      {"", std::nullopt},    // an empty file names nobody
      {"\r\n\r\n", std::nullopt},
  };
  for (const auto& [text, winner] : cases) {
    testing::TempDir dir;
    dir.Write("LASTWIN.DAT", text);  // found in any letter case
    EXPECT_EQ(ReadLastWinner(Files(dir.path())), winner) << text;
  }
  testing::TempDir empty;
  EXPECT_EQ(ReadLastWinner(Files(empty.path())), std::nullopt);
}

}  // namespace
}  // namespace ak
