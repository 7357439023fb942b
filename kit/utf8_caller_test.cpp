// A caller whose terminal speaks UTF-8 (/UTF8): shipped screens and positioned texts reach it
// with every CP437 box and block character as its UTF-8 sequence, and nothing else changed,
// so every glyph still takes one column and the cursor lands where it does for a CP437
// terminal. UTF-8 the caller types is never taken as characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/door_harness.h"
#include "platform/console.h"

namespace ak {
namespace {

using testing::DoorHarness;

// The glyphs of the shipped screens and the game's texts, written out here independently of
// the door's own table.
const std::map<unsigned char, std::string> kExpected = {
    {0xAE, "«"}, {0xAF, "»"}, {0xB0, "░"}, {0xB1, "▒"}, {0xB2, "▓"}, {0xB3, "│"},
    {0xB5, "╡"}, {0xBF, "┐"}, {0xC0, "└"}, {0xC4, "─"}, {0xC6, "╞"}, {0xCD, "═"},
    {0xD9, "┘"}, {0xDA, "┌"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDD, "▌"}, {0xDE, "▐"},
    {0xDF, "▀"}, {0xFA, "·"}, {0xFE, "■"}};

// What a UTF-8 terminal must receive for the CP437 bytes a CP437 terminal receives.
std::string ExpectedUtf8(const std::string& cp437) {
  std::string out;
  for (char ch : cp437) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
      continue;
    }
    auto it = kExpected.find(c);
    if (it == kExpected.end()) {
      ADD_FAILURE() << "no expectation for byte " << int{c};
      continue;
    }
    out += it->second;
  }
  return out;
}

// A UTF-8 terminal's view: each character one cell. Characters are turned back into the
// CP437 bytes of the table so the virtual screen can show them.
std::string OneCellPerCharacter(const std::string& utf8) {
  std::map<std::string, char> back;
  for (const auto& [byte, seq] : kExpected) back[seq] = static_cast<char>(byte);
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    std::string seq = utf8.substr(i, n);
    out.push_back(n == 1 ? seq[0] : back.count(seq) != 0 ? back[seq] : '?');
    i += n;
  }
  return out;
}

// One screen's worth of output, as the game produces it: the shipped screen, a text placed
// over it with a CP437 glyph in it, and an echoed answer.
struct Call {
  explicit Call(bool utf8) {
    h.RemoteCaller();
    CallerState& cs = h.door.cs();
    cs.Utf8Caller = utf8 ? 1 : 0;
    cs.DoorStartMinute = cs.LogonMinute = 14 * 60;  // the harness clock's hour: time is left
    cs.KeyboardTimeout = 300;
    h.door.RefreshStatusLine();
    for (const char* screen : {"main.ans", "stat.ans"}) {
      std::filesystem::copy_file(testing::SourceDir() + "/data/" + screen, h.dir / screen);
    }
  }
  struct Cursor {
    int row, col;
    bool operator==(const Cursor&) const = default;
  };
  Cursor Step(const std::function<void(Door&)>& f) {
    f(h.door);
    return {h.door.cs().CursorRow, h.door.cs().CursorCol};
  }
  DoorHarness h;
};

TEST(Utf8Caller, ShippedScreensArriveAsUtf8WithTheCursorWhereItWas) {
  Call cp437(false), utf8(true);
  const std::vector<std::function<void(Door&)>> steps = {
      [](Door& d) { d.ShowFile("main.ans"); },
      [](Door& d) {
        d.DisplayText(std::string_view("\xAF Gang: \xDB\xDB\xB0 {12}"), 14, 0, 0, 0, 21, 30, 0, 0,
                      0, 1);
      },
      [](Door& d) { d.DisplayText(std::string_view("x"), 10, 0, 0, 0, 0, 0, 1, 0, 0, 0); },
      [](Door& d) { d.ShowFile("stat.ans", 0, 0); },
      [](Door& d) { d.DisplayText(std::string_view("\xB3 9 \xB3"), 15, 0, 0, 0, 7, 20, 0, 1, 0, 0); },
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cp437.Step(steps[i]), utf8.Step(steps[i])) << "tracked cursor";
  }
  const std::string sent437 = cp437.h.Sent();
  const std::string sent8 = utf8.h.Sent();
  for (unsigned char box : {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4, 0xCD, 0xB5, 0xC6, 0xDB, 0xB0,
                            0xB1, 0xB2, 0xDC, 0xDF, 0xDD, 0xDE, 0xAF}) {
    EXPECT_NE(sent437.find(static_cast<char>(box)), std::string::npos) << int{box};
  }
  EXPECT_EQ(sent8, ExpectedUtf8(sent437));
  EXPECT_NE(sent8.find("\xE2\x94\x8C"), std::string::npos) << "┌ as E2 94 8C";
  EXPECT_NE(sent8.find("\xE2\x96\x88"), std::string::npos) << "█ as E2 96 88";

  // On the caller's terminal (one cell per character) the screen and the cursor are the ones
  // a CP437 terminal shows.
  VirtualScreen want, got;
  want.Write(sent437);
  got.Write(OneCellPerCharacter(sent8));
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(got.RowText(r), want.RowText(r)) << "row " << r;
  EXPECT_EQ(got.row(), want.row());
  EXPECT_EQ(got.col(), want.col());

  // The sysop's screen is the same for both callers.
  for (int r = 1; r <= 23; ++r) {
    EXPECT_EQ(utf8.h.console.screen().RowText(r), cp437.h.console.screen().RowText(r)) << r;
  }
}

TEST(Utf8Caller, UtfEightTypedByTheCallerIsNeverTakenAsCharacters) {
  Call call(true);
  call.h.ClearSent();
  call.h.transport.Feed("\xC3\xA9" "a\xE2\x96\x88" "b\r");
  call.h.door.InputField(10, 0, 15, 0, 0, "", 15, 0, 0, 0, 1);
  EXPECT_EQ(call.h.door.cs().InputResult, "ab");
  EXPECT_EQ(call.h.Sent().find('\xC3'), std::string::npos) << "nothing of it echoed";
}

}  // namespace
}  // namespace ak
