/*
 * Each test writes its files into a temporary directory and calls the readers through a Files
 * rooted there. Errors are compared by the number carried in the RuntimeError.
 */
#include "game/tables.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/errors.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

class TablesTest : public ::testing::Test {
 protected:
  // Returns the RuntimeError's number, or 0 when nothing is thrown. Any other exception passes
  // through.
  int ErrorOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  }
  testing::TempDir dir;
  // Declared after dir, so dir.path() already exists when files is built.
  Files files{dir.path()};
};

TEST_F(TablesTest, ConfigTakesLinesFiveToNine) {
  std::vector<ConfigProblem> problems;
  dir.Write("asphalt.cfg",
            "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nJoe\r\nSysop\r\n20\r\n5\r\n 3 \r\n10\r\n0\r\n");
  EXPECT_EQ(ReadGameConfig(files, &problems), (GameConfig{20, 5, 3, 10, 0}));
  EXPECT_EQ(problems, std::vector<ConfigProblem>{});
}

TEST_F(TablesTest, ConfigLinesKeepTheirPlaces) {
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"every question answered with Enter", "\r\n\r\n\r\n\r\n20\r\n3\r\n3\r\n3\r\n3\r\n"},
      {"only the drop-file line empty", "\r\nThe Board\r\nJoe\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n"},
      {"a BBS name holding a comma", "x\r\nThe Pit, Inc\r\nJoe\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n"},
      {"a quoted BBS name holding a comma",
       "x\r\n\"The Pit, Inc\"\r\nJoe, Jr\r\n\"Sysop\"\r\n20\r\n3\r\n3\r\n3\r\n3\r\n"},
      {"bare LF line ends", "\n\nJoe\n\n20\n3\n3\n3\n3\n"},
      {"a quoted limit", "\r\n\r\n\r\n\r\n\"20\"\r\n3\r\n3\r\n3\r\n3\r\n"},
  };
  for (const auto& c : cases) {
    dir.Write("asphalt.cfg", c.text);
    std::vector<ConfigProblem> problems;
    EXPECT_EQ(ReadGameConfig(files, &problems), (GameConfig{20, 3, 3, 3, 3})) << c.why;
    EXPECT_EQ(problems, std::vector<ConfigProblem>{}) << c.why;
  }
}

TEST_F(TablesTest, ALimitTheGameCannotTakeBecomesTheNearestAndIsReported) {
  std::vector<ConfigProblem> problems;
  // Traced: "lots" becomes 0, "99999" becomes 32767, "-1" becomes 0, "3.5" becomes 4, and " 4 " is
  // valid, so there are four problems.
  dir.Write("asphalt.cfg", "a\r\nb\r\nc\r\nd\r\nlots\r\n99999\r\n-1\r\n3.5\r\n 4 \r\n");
  EXPECT_EQ(ReadGameConfig(files, &problems), (GameConfig{0, 32767, 0, 4, 4}));
  EXPECT_EQ(problems, (std::vector<ConfigProblem>{
                          {5, "lots", 0}, {6, "99999", 32767}, {7, "-1", 0}, {8, "3.5", 4}}));
  // Lines missing at the end are empty ones.
  problems.clear();
  dir.Write("asphalt.cfg", "a\r\nb\r\nc\r\nd\r\n1\r\n2\r\n3\r\n4\r\n");
  EXPECT_EQ(ReadGameConfig(files, &problems), (GameConfig{1, 2, 3, 4, 0}));
  EXPECT_EQ(problems, (std::vector<ConfigProblem>{{9, "", 0}}));
  // The date comes out as month-day-year and the time as zero-padded hours, minutes and seconds.
  EXPECT_EQ(ConfigProblemLogLine({6, "99999", 32767}, DateTime{2026, 12, 13, 5, 4, 3}),
            "asphalt.cfg line 6: \"99999\" is not a whole number from 0 to 32767; playing with "
            "32767 ON 12-13-2026 AT 05:04:03\r\n");
}

TEST_F(TablesTest, ConfigErrors) {
  // No asphalt.cfg is written, so the read fails.
  EXPECT_EQ(ErrorOf([&] { ReadGameConfig(files); }), kErrFileNotFound);
}

TEST_F(TablesTest, ShopTableAndChoice) {
  // A quoted name or price keeps its comma as one field.
  dir.Write("weapons.dat",
            "1,\"Switchblade\",500,250,10\r\n"
            "2,\"Baseball Bat, Signed\",1200,600,25\r\n"
            "3,Chain,\"3,000\",1500,40\r\n\r\n");
  std::vector<ShopItem> items = ReadShopTable(files, "weapons.dat");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].ItemName, "Baseball Bat, Signed");
  EXPECT_EQ(items[2].ItemPrice, "3,000");  // shown as written
  EXPECT_EQ(items[1].Price(), 1200);
  EXPECT_EQ(items[1].BuyBack(), 600);
  EXPECT_EQ(items[1].Bonus(), 25);
  EXPECT_EQ(FindShopItem(files, "weapons.dat", 2), items[1]);
  EXPECT_EQ(FindShopItem(files, "weapons.dat", 1), items[0]);
  // No entry is numbered 5, so the last entry comes back.
  EXPECT_EQ(FindShopItem(files, "weapons.dat", 5), items[2]);  // none: the last entry read
}

TEST_F(TablesTest, ShopTableErrors) {
  EXPECT_EQ(ErrorOf([&] { ReadShopTable(files, "protect.dat"); }), kErrFileNotFound);
  // Four fields where an entry needs five.
  dir.Write("protect.dat", "1,Vest,100,50\r\n");  // an entry cut short
  EXPECT_EQ(ErrorOf([&] { ReadShopTable(files, "protect.dat"); }), kErrInputPastEnd);
  // Only an empty line, so the table holds no entry to fall back on.
  dir.Write("protect.dat", "\r\n");
  EXPECT_EQ(ErrorOf([&] { FindShopItem(files, "protect.dat", 1); }), kErrInputPastEnd);
}

TEST_F(TablesTest, PunkByNumberOrTheLastOneRead) {
  dir.Write("punks.dat", "1,\"Slick Eddie\"\r\n2,Mad Dog\r\n2,Second Dog\r\n20,\"Big Lou\"\r\n");
  EXPECT_EQ(FindPunk(files, 2).PunkName, "Mad Dog");
  EXPECT_EQ(FindPunk(files, 20).PunkName, "Big Lou");
  // 7 is absent, so the last entry read comes back.
  EXPECT_EQ(FindPunk(files, 7).PunkName, "Big Lou");
  EXPECT_EQ(FindPunk(files, 1), (PunkEntry{"1", "Slick Eddie"}));
  dir.Write("punks.dat", "");
  EXPECT_EQ(ErrorOf([&] { FindPunk(files, 1); }), kErrInputPastEnd);
}

}  // namespace
}  // namespace ak
