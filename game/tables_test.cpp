#include "game/tables.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/errors.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

class TablesTest : public ::testing::Test {
 protected:
  int ErrorOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  }
  testing::TempDir dir;
  Files files{dir.path()};
};

TEST_F(TablesTest, ConfigTakesItemsFiveToNine) {
  dir.Write("asphalt.cfg",
            "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nJoe\r\nSysop\r\n20\r\n5\r\n3\r\n10\r\n2.5\r\n");
  EXPECT_EQ(ReadGameConfig(files), (GameConfig{20, 5, 3, 10, 2}));  // 2.5 rounds to even
  dir.Write("asphalt.cfg", "a\r\nb\r\nc\r\nd\r\nlots\r\n7x\r\n-1\r\n3.5\r\n 4 \r\n");
  EXPECT_EQ(ReadGameConfig(files), (GameConfig{0, 7, -1, 4, 4}));
}

TEST_F(TablesTest, ConfigErrors) {
  EXPECT_EQ(ErrorOf([&] { ReadGameConfig(files); }), kErrFileNotFound);
  dir.Write("asphalt.cfg", "a\r\nb\r\nc\r\nd\r\n1\r\n2\r\n3\r\n4\r\n");  // eight items
  EXPECT_EQ(ErrorOf([&] { ReadGameConfig(files); }), kErrInputPastEnd);
  dir.Write("asphalt.cfg", "a\r\nb\r\nc\r\nd\r\n40000\r\n2\r\n3\r\n4\r\n5\r\n");
  EXPECT_EQ(ErrorOf([&] { ReadGameConfig(files); }), kErrOverflow);
  // A comma on a kit line shifts the game's items by one.
  dir.Write("asphalt.cfg", "a\r\nBoard, Inc\r\nc\r\nd\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
  EXPECT_EQ(ReadGameConfig(files), (GameConfig{0, 1, 2, 3, 4}));
}

TEST_F(TablesTest, ShopTableAndChoice) {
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
  EXPECT_EQ(FindShopItem(files, "weapons.dat", 5), items[2]);  // none: the last entry read
}

TEST_F(TablesTest, ShopTableErrors) {
  EXPECT_EQ(ErrorOf([&] { ReadShopTable(files, "protect.dat"); }), kErrFileNotFound);
  dir.Write("protect.dat", "1,Vest,100,50\r\n");  // an entry cut short
  EXPECT_EQ(ErrorOf([&] { ReadShopTable(files, "protect.dat"); }), kErrInputPastEnd);
  dir.Write("protect.dat", "\r\n");
  EXPECT_EQ(ErrorOf([&] { FindShopItem(files, "protect.dat", 1); }), kErrInputPastEnd);
}

TEST_F(TablesTest, PunkByNumberOrTheLastOneRead) {
  dir.Write("punks.dat", "1,\"Slick Eddie\"\r\n2,Mad Dog\r\n2,Second Dog\r\n20,\"Big Lou\"\r\n");
  EXPECT_EQ(FindPunk(files, 2).PunkName, "Mad Dog");
  EXPECT_EQ(FindPunk(files, 20).PunkName, "Big Lou");
  EXPECT_EQ(FindPunk(files, 7).PunkName, "Big Lou");
  EXPECT_EQ(FindPunk(files, 1), (PunkEntry{"1", "Slick Eddie"}));
  dir.Write("punks.dat", "");
  EXPECT_EQ(ErrorOf([&] { FindPunk(files, 1); }), kErrInputPastEnd);
}

}  // namespace
}  // namespace ak
