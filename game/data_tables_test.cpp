// The shipped tables, read with the game's item reader: every number the game can draw or
// accept is there, the shops rise in price and bonus, and the texts fit where they are shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/tables.h"
#include "platform/files.h"
#include "platform/item_reader.h"
#include "platform/number.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

std::string ReadData(const std::string& name) {
  std::ifstream in(ak::testing::SourceDir() + "/data/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name << " is missing";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Entries of `n` items each; the file must not end inside an entry.
std::vector<std::vector<std::string>> Entries(const std::string& name, size_t n) {
  const std::string data = ReadData(name);
  ItemReader r(data);
  std::vector<std::vector<std::string>> out;
  while (!r.AtEnd()) {
    std::vector<std::string> e;
    for (size_t i = 0; i < n; ++i) e.push_back(r.Read());
    out.push_back(e);
  }
  return out;
}

// What a caller sees of a text with colour codes: paired markers and their modifiers vanish.
// An unpaired marker would be shown as it is, so the tables keep them paired.
std::string Visible(const std::string& text) {
  const std::string markers = "@^|{}~`";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (markers.find(c) != std::string::npos) continue;
    if ((c == '*' || c == '%') && i + 1 < text.size() &&
        (markers.find(text[i + 1]) != std::string::npos || text[i + 1] == '*' ||
         text[i + 1] == '%'))
      continue;
    out += c;
  }
  return out;
}

bool MarkersPaired(const std::string& text) {
  for (char m : std::string("@^|{}~`")) {
    if (std::count(text.begin(), text.end(), m) % 2 != 0) return false;
  }
  return true;
}

struct ShopSpec {
  const char* file;
  size_t name_width;  // WeaponName 21, ProtectionName 18
};

void PrintTo(const ShopSpec& s, std::ostream* os) { *os << s.file; }

class ShopTableTest : public ::testing::TestWithParam<ShopSpec> {};

TEST_P(ShopTableTest, FiveEntriesBetterAndDearerAsTheNumberRises) {
  const auto entries = Entries(GetParam().file, 5);
  ASSERT_EQ(entries.size(), 5u);
  double last_price = 0, last_bonus = 0, last_buyback = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(LeadingNumber(e[0]), static_cast<double>(i + 1));
    EXPECT_FALSE(e[1].empty());
    EXPECT_LE(e[1].size(), GetParam().name_width) << e[1];
    // The price is shown as written and used as a number: plain digits only.
    EXPECT_EQ(e[2].find_first_not_of("0123456789"), std::string::npos) << e[2];
    const double price = LeadingNumber(e[2]), buyback = LeadingNumber(e[3]),
                 bonus = LeadingNumber(e[4]);
    EXPECT_GT(price, last_price) << e[1];
    EXPECT_GT(bonus, last_bonus) << e[1];
    EXPECT_GT(buyback, last_buyback) << e[1];
    EXPECT_LT(buyback, price) << "trading in must never pay: " << e[1];
    // "Currently you have the " + name and the offer line fit the shop's 60 columns.
    EXPECT_LE(std::string("I will buy back your  for $").size() + e[1].size() + e[3].size(),
              60u);
    last_price = price;
    last_bonus = bonus;
    last_buyback = buyback;
  }
}

INSTANTIATE_TEST_SUITE_P(Data, ShopTableTest,
                         ::testing::Values(ShopSpec{"weapons.dat", 21},
                                           ShopSpec{"protect.dat", 18}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

// Numbered tables: every number the game draws is present, and every text fits its place.
struct NumberedList {
  const char* file;
  bool number_first;  // punks.dat and jtalk.dat give the number first, ripoff.dat the name
  int count;
  size_t max_visible;  // longest visible text that fits where the game shows it
};

void PrintTo(const NumberedList& s, std::ostream* os) { *os << s.file; }

std::map<int, std::string> Numbered(const NumberedList& list) {
  std::map<int, std::string> out;
  for (const auto& e : Entries(list.file, 2)) {
    const std::string& num = list.number_first ? e[0] : e[1];
    const std::string& text = list.number_first ? e[1] : e[0];
    const int n = static_cast<int>(LeadingNumber(num));
    EXPECT_EQ(out.count(n), 0u) << list.file << " has " << n << " twice";
    out[n] = text;
  }
  return out;
}

class NumberedTableTest : public ::testing::TestWithParam<NumberedList> {};

TEST_P(NumberedTableTest, EveryNumberPresentAndEveryTextFits) {
  const NumberedList& list = GetParam();
  const auto table = Numbered(list);
  for (int n = 1; n <= list.count; ++n) {
    ASSERT_EQ(table.count(n), 1u) << list.file << " lacks " << n;
    const std::string& text = table.at(n);
    EXPECT_FALSE(Visible(text).empty()) << list.file << " " << n;
    EXPECT_LE(Visible(text).size(), list.max_visible) << text;
    EXPECT_TRUE(MarkersPaired(text)) << text;
    // A backquote would pair with the one that frames Vinny's saying.
    EXPECT_EQ(text.find('`'), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Data, NumberedTableTest,
    ::testing::Values(
        // Fight texts start at column 9 and must end by column 74; the longest is
        // name + " hits you BIG TIME for a 40 health decrease!" (44 characters).
        NumberedList{"punks.dat", true, 20, 66 - 44},
        // "You head into " + store, from column 9, in the 56 columns of the robbery screen.
        NumberedList{"ripoff.dat", false, 20, 56 - 14},
        // "` " + saying + " '", centred on row 14: at most 68 columns, so that a blank column
        // stays between it and the frame on either side (columns 6 to 73).
        NumberedList{"jtalk.dat", true, 15, 68 - 4}),
    [](const auto& info) {
      std::string n = info.param.file;
      return n.substr(0, n.find('.'));
    });

TEST(DataConfigTest, DefaultLimitsAreTwentyFightsAndThreeOfTheRest) {
  const std::string data = ReadData("asphalt.cfg");
  std::vector<ConfigProblem> problems;
  EXPECT_EQ(ReadGameConfig(Files(testing::SourceDir() + "/data"), &problems),
            (GameConfig{20, 3, 3, 3, 3}));
  EXPECT_TRUE(problems.empty());
  // Plain lines for the kit, which reads lines 1-4 as they are.
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 9);
  EXPECT_EQ(data.find('\n') - 1, data.find('\r'));
}

// The game can be won: a fight compares each strength with a roll of 1..range, so a strength
// of s beats the roll in about s/range of the draws. Ranges are the fight table's for levels
// 1 and 10; each level-up adds 100 to both strengths.
TEST(DataBalanceTest, TheBestItemsCarryALevelTenPlayer) {
  const auto weapons = Entries("weapons.dat", 5);
  const auto protection = Entries("protect.dat", 5);
  ASSERT_EQ(weapons.size(), 5u);
  ASSERT_EQ(protection.size(), 5u);
  const double level10 = 100 + 9 * 100, range10 = 1340;
  // Only the top item of each shop, bought straight away.
  EXPECT_GE((level10 + LeadingNumber(weapons[4][4])) / range10, 0.9);
  EXPECT_GE((level10 + LeadingNumber(protection[4][4])) / range10, 0.9);
  // Without any item a level-10 player still loses a quarter of the rolls.
  EXPECT_LT(level10 / range10, 0.8);
  // A new player ($1000, strengths 100 against rolls of 1..135) can buy the first grade of
  // both shops and gets a real edge from it.
  EXPECT_LE(LeadingNumber(weapons[0][2]) + LeadingNumber(protection[0][2]), 1000);
  EXPECT_GE((100 + LeadingNumber(weapons[0][4])) / 135, 0.85);
  // The top item costs less than the cash a player needs to reach level 10, so it is bought
  // on the way up, not instead of climbing.
  EXPECT_LT(LeadingNumber(weapons[4][2]) + LeadingNumber(protection[4][2]), 200000);
}

}  // namespace
}  // namespace ak
