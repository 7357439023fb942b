// A Game on the fake door, shared by the tests of the activities: a remote ANSI caller whose
// keys are queued before the activity runs, one-line fixture screens, a known player, and
// the exact bytes a message must reach the caller as.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "kit/door_harness.h"
#include "platform/errors.h"

namespace ak {

// A player as signed up today (12-12-2026) under the limits 20 fights, 5 robberies,
// 3 Boss visits, 10 hands and 4 talks.
inline PlayerRecord RazorSignedUpToday() {
  PlayerRecord r;
  r.RealName = "JOHN DOE";
  r.PlayerAlias = "Razor";
  r.BbsUserRecord = 42;
  r.BossVisitsLeft = 3;
  r.LastDate = "12-12-2026";
  r.FightsLeft = 20;
  r.Health = 100;
  r.Money = 1000;
  r.RobberiesLeft = 5;
  r.Level = 1;
  r.WeaponName = "Nothing";
  r.AttackStrength = 100;
  r.ProtectionName = "Nothing";
  r.DefensiveStrength = 100;
  r.KilledToday = "N";
  r.BlackjackHandsLeft = 10;
  r.VinnyTalksLeft = 4;
  return r;
}

class ActivityTest : public ::testing::Test {
 protected:
  ActivityTest() {
    h.RemoteCaller();
    // An hour left from now; a drop file that is not written back, so the door's end (the
    // keyboard timeout of a caller who runs out of keys) is quick.
    CallerState& cs = h.door.cs();
    cs.UserRecord = 42;
    cs.DoorStartMinute = cs.LogonMinute = 14 * 60;
    cs.TimeLeft = 60;
    cs.KeyboardTimeout = 300;
    cs.DropFileType = 9;
    ref.RemoteCaller();
    // Daily limits: 20 fights, 5 robberies, 3 Boss visits, 10 hands, 4 talks.
    h.dir.Write("asphalt.cfg",
                "TRIBBS.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n20\r\n5\r\n3\r\n10\r\n4\r\n");
    for (const char* screen : {"gangplay", "gangwin", "lastwin", "thebar", "blackins", "black1",
                               "black2", "jtalk", "wall"}) {
      h.dir.Write(std::string(screen) + ".ans", ScreenFile(screen) + "\r\n");
    }
    game.player = Razor();
    game.PlayerRecordNumber = 1;
  }

  // The line the fixture screen of that name shows.
  static std::string ScreenFile(const std::string& name) { return "[" + name + " screen]"; }

  // A player as signed up today under the fixture's limits.
  static PlayerRecord Razor() { return RazorSignedUpToday(); }

  void Keys(std::string_view keys) { h.transport.Feed(keys); }
  // Queues draws: each value k of `rolls` is a roll of k out of n.
  void Rolls(int n, const std::vector<int>& rolls) {
    for (int k : rolls) h.random.PushRoll(k, n);
  }

  // Runs an activity of the game. Every queued key and draw must be used: a caller who runs
  // out of keys ends in the keyboard timeout, which fails the test.
  template <typename Activity>
  void Run(Activity activity) {
    try {
      activity();
    } catch (const ProgramExit&) {
      ADD_FAILURE() << "the door ended; keys left: " << h.transport.input.size() << "\n" << Sent();
    }
    EXPECT_TRUE(h.transport.input.empty()) << h.transport.input.size() << " keys left";
    EXPECT_EQ(h.random.Remaining(), 0u) << "draws left";
  }

  std::string Sent() { return h.Sent(); }

  // The bytes of a ShowMessage with these settings (DisplayText, then one line feed).
  std::string Message(std::string_view text, int16_t fg, int16_t row, int16_t col,
                      int16_t centred, int16_t codes, int16_t bg = 0) {
    return Text(text, fg, row, col, centred, codes, bg, 1);
  }
  // The bytes of one DisplayText call.
  std::string Text(std::string_view text, int16_t fg, int16_t row, int16_t col, int16_t centred,
                   int16_t codes, int16_t bg = 0, int16_t newline = 0) {
    ref.ClearSent();
    ref.door.DisplayText(text, fg, bg, 0, 0, row, col, newline, centred, 0, codes);
    return ref.Sent();
  }

  // The bytes of blanking `width` columns on black.
  std::string Span(int16_t row, int16_t col, int16_t width) {
    ref.ClearSent();
    ref.door.ClearSpan(row, col, width, 0);
    return ref.Sent();
  }

  // Puts the shipped file `name` (from data/) into the game directory, for checks of what
  // the game prints over the real art.
  void ShippedFile(const std::string& name) {
    std::ifstream in(ak::testing::SourceDir() + "/data/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    h.dir.Write(name, bytes.str());
  }
  // `width` characters of the local screen from `row`, `col`.
  std::string OnScreen(int row, int col, int width) {
    return h.console.screen().RowText(row).substr(static_cast<size_t>(col - 1),
                                                  static_cast<size_t>(width));
  }

  // Each piece appears in what the caller received, in this order.
  void ExpectInOrder(const std::vector<std::string>& pieces) {
    const std::string all = Sent();
    size_t at = 0;
    int n = 0;
    for (const std::string& piece : pieces) {
      size_t found = all.find(piece, at);
      ASSERT_NE(found, std::string::npos) << "piece " << n << " not found in order: " << piece;
      at = found + piece.size();
      ++n;
    }
  }
  // How often `piece` appears in what the caller received.
  size_t Count(const std::string& piece) {
    const std::string all = Sent();
    size_t n = 0;
    for (size_t at = all.find(piece); at != std::string::npos; at = all.find(piece, at + 1)) ++n;
    return n;
  }

  testing::DoorHarness h;
  testing::DoorHarness ref;  // renders the expected bytes
  Game game{h.door};
};

}  // namespace ak
