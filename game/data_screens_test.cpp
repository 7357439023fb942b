// The shipped screens: each one is drawn the way the door sends it (all lines joined, no line
// ends) onto the virtual screen and checked against the places where the game prints over it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

// A place the game writes to: row, first column, number of columns.
struct Place {
  int row, col, width;
};

struct ScreenCase {
  const char* name;
  // The row where the door leaves the cursor (the line count) may be at most this: later rows
  // belong to what the game prints after the screen.
  int max_lines;
  std::vector<Place> places;
};

void PrintTo(const ScreenCase& s, std::ostream* os) { *os << s.name; }

std::vector<Place> Rows(int from, int to, int col, int width) {
  std::vector<Place> out;
  for (int r = from; r <= to; ++r) out.push_back({r, col, width});
  return out;
}

std::vector<Place> Join(std::initializer_list<std::vector<Place>> parts) {
  std::vector<Place> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Widths hold the longest text that goes there: numbers up to 11 characters with the sign,
// names at their field widths, centred messages over their whole span.
std::vector<ScreenCase> Screens() {
  std::vector<Place> shop_list = Join({Rows(7, 11, 9, 25),     // " 5> " + name (21)
                                       Rows(7, 11, 55, 10),    // "$ " + price
                                       Rows(13, 16, 9, 60)});  // what you have, offer, messages
  std::vector<Place> cards;
  for (int k = 0; k < 8; ++k) {
    cards.push_back({8, 11 + 8 * k, 2});
    cards.push_back({13, 11 + 8 * k, 2});
  }
  return {
      // Running On: / Your Sysop: at column 28, the names from column 40; row 22 is cleared.
      {"open.ans", 21, {{18, 28, 53}, {19, 28, 53}}},
      // Welcome, not a player, play? [Y/N], alias prompt and confirmation, refusals (the
      // alias dialogue blanks 65 columns from column 9 on rows 10, 11 and 16).
      {"screen.ans", 22, {{4, 9, 65}, {6, 9, 65}, {8, 9, 31}, {10, 9, 65}, {11, 9, 65},
                          {16, 9, 65}}},
      {"instruc1.ans", 22, {}},
      {"instruc2.ans", 22, {}},
      {"instruc3.ans", 22, {}},
      {"instruc4.ans", 22, {}},
      {"instruc5.ans", 22, {}},
      {"main.ans", 22, {{19, 32, 17}}},  // Enter-Choice:-[ ], key at column 47
      {"recruit.ans", 22, {{8, 9, 31}, {9, 9, 39}, {11, 9, 38}, {16, 8, 63}}},
      {"cops.ans", 22, {{8, 9, 34}, {9, 9, 31}, {11, 9, 43}, {16, 15, 49}}},
      {"weapon.ans", 22, {{10, 9, 32}}},     // offer, key at column 40
      {"protshop.ans", 22, {{10, 9, 35}}},   // offer, key at column 43
      {"weapscre.ans", 22, shop_list},
      {"protect.ans", 22, shop_list},
      {"fight.ans", 22, Join({{{5, 21, 5}, {6, 23, 5}, {5, 68, 3}}, Rows(8, 16, 9, 66)})},
      {"ghetto.ans", 22, {{8, 9, 34}, {10, 9, 42}, {16, 13, 53}}},
      {"knockove.ans", 22, Join({{{8, 9, 56}, {10, 9, 56}}, Rows(12, 16, 9, 56)})},
      {"level.ans", 22, Join({Rows(8, 11, 9, 50), Rows(14, 16, 21, 39)})},
      {"stat.ans", 22, {{5, 27, 20}, {6, 27, 11}, {7, 28, 11}, {8, 27, 6}, {9, 27, 6},
                        {10, 27, 5}, {11, 28, 11}, {12, 27, 6}, {13, 27, 2}, {14, 27, 2},
                        {15, 27, 6}, {16, 27, 6}, {14, 51, 21}, {15, 52, 18}}},
      // The guess labels keep column 5 clear of the frame.
      {"gangplay.ans", 22, {{6, 16, 20}, {11, 16, 48}, {13, 16, 48}, {15, 16, 48},
                            {16, 8, 64}, {11, 5, 1}, {13, 5, 1}, {15, 5, 1}}},
      // A blank between the greeting and the alias; column 5 clear of the frame.
      {"gangwin.ans", 22, {{6, 23, 21}, {16, 20, 40}, {6, 5, 1}}},
      {"lastwin.ans", 22, {{10, 28, 24}}},  // "[ " + alias (20) + " ]", centred
      {"thebar.ans", 22, {{15, 48, 1}}},
      {"blackins.ans", 22, {}},
      {"black1.ans", 22, {{9, 43, 10}, {11, 28, 11}, {13, 20, 6}, {16, 24, 31}}},
      {"black2.ans", 22, Join({cards, {{11, 69, 2}, {16, 69, 2}, {4, 57, 16}, {16, 8, 52}}})},
      // Vinny's saying framed by a backquote and a quote, centred: at most 70 columns.
      {"jtalk.ans", 22, {{14, 5, 70}, {16, 20, 40}}},
      {"wall.ans", 22, Join({Rows(4, 13, 7, 67), Rows(15, 19, 7, 67)})},
      {"time.ans", 22, {{10, 43, 15}, {13, 43, 15}}},
      // The kit's goodbye follows on the next rows: a line end, the thanks, a line end, the
      // BBS line and a line end must all fit above row 24.
      {"closeme.ans", 19, {}},
  };
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t lf = data.find("\r\n", start);
    if (lf == std::string::npos) {
      lines.push_back(data.substr(start));
      break;
    }
    lines.push_back(data.substr(start, lf - start));
    start = lf + 2;
  }
  return lines;
}

// ESC "[" parameters, then A, B, C, D or S in either case.
bool MovesCursor(const std::string& line) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != '\x1b' || line[i + 1] != '[') continue;
    size_t j = i + 2;
    while (j < line.size() && (isdigit(static_cast<unsigned char>(line[j])) || line[j] == ';'))
      ++j;
    if (j < line.size() && std::string("ABCDSabcds").find(line[j]) != std::string::npos)
      return true;
  }
  return false;
}

bool Blank(const Cell& c) { return c.ch == ' ' && (c.attr & 0x70) == 0; }

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTest, DrawsAroundWhatTheGamePrints) {
  const ScreenCase& sc = GetParam();
  const std::string dir = ak::testing::SourceDir() + "/data";
  const std::string path = dir + "/" + sc.name;
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << sc.name << " is missing";
  const std::string data = ReadFile(path);
  ASSERT_EQ(data.find('\x1a'), std::string::npos) << "no end-of-file mark: the door would send it";
  const std::vector<std::string> lines = Lines(data);
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(static_cast<int>(lines.size()), sc.max_lines);

  bool moves = false;
  for (const std::string& l : lines) moves = moves || MovesCursor(l);
  EXPECT_TRUE(moves) << "the door would page it as plain text";

  // Every line places itself on its own row and stays on it: a row that ran past column 80
  // would push the cursor onto the next row.
  VirtualScreen vs;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const std::string home = "\x1b[" + std::to_string(row) + ";1H";
    EXPECT_EQ(lines[i].rfind(home, 0), 0u) << sc.name << " line " << row;
    vs.Write(lines[i]);
    const bool on_row = vs.row() == row;
    const bool filled_to_80 = vs.row() == row + 1 && vs.col() == 1;
    EXPECT_TRUE(on_row || filled_to_80) << sc.name << " line " << row << " ends at "
                                        << vs.row() << "," << vs.col();
  }
  // The door counts the lines as the cursor row; the screen leaves the cursor there too.
  EXPECT_EQ(vs.row(), static_cast<int>(lines.size())) << sc.name;
  EXPECT_EQ(vs.window_top(), 1);

  for (int r = static_cast<int>(lines.size()) + 1; r <= VirtualScreen::kRows; ++r)
    for (int c = 1; c <= VirtualScreen::kCols; ++c)
      ASSERT_TRUE(Blank(vs.At(r, c))) << sc.name << " draws on row " << r;

  for (const Place& p : sc.places) {
    for (int c = p.col; c < p.col + p.width; ++c) {
      EXPECT_TRUE(Blank(vs.At(p.row, c)))
          << sc.name << ": row " << p.row << " column " << c << " holds '"
          << static_cast<char>(vs.At(p.row, c).ch) << "' where the game prints";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Data, ScreenTest, ::testing::ValuesIn(Screens()),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

// What a shipped screen shows on `row`.
std::string ShippedRow(const std::string& name, int row) {
  VirtualScreen vs;
  for (const std::string& l : Lines(ReadFile(ak::testing::SourceDir() + "/data/" + name)))
    vs.Write(l);
  return vs.RowText(row);
}

// The dealer's total is printed on row 11, just above the player's cards, and the player's
// on row 16: each row names whose total it carries, and nothing of the player's is on row 11.
TEST(ScreenTest, BlackjackTotalsSitByTheirOwnLabels) {
  const std::string dealer = ShippedRow("black2.ans", 11);
  const std::string player = ShippedRow("black2.ans", 16);
  EXPECT_EQ(dealer.substr(60, 8), "Dealer: ");  // the total at column 69
  EXPECT_EQ(dealer.find("You"), std::string::npos) << dealer;
  EXPECT_EQ(player.substr(63, 5), "You: ");
  EXPECT_EQ(player.find("Dealer"), std::string::npos) << player;
}

// The menu must offer every key the main loop dispatches on.
TEST(ScreenTest, MainMenuNamesEveryKey) {
  const std::string data = ReadFile(ak::testing::SourceDir() + "/data/main.ans");
  VirtualScreen vs;
  for (const std::string& l : Lines(data)) vs.Write(l);
  std::string all;
  for (int r = 1; r <= 22; ++r) all += vs.RowText(r) + "\n";
  for (char k : std::string("RPFVLHKTCWDIGSYQ")) {
    EXPECT_NE(all.find(std::string("[") + k + "]"), std::string::npos) << "key " << k;
  }
}

}  // namespace
}  // namespace ak
