// Whole calls of the game on a fake platform: a scripted caller on the line, fixture screens
// and tables in a temporary game directory, and the files checked byte for byte afterwards.
#include "game/game.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "bulletin/topten.h"
#include "game/activity_fixture_test.h"
#include "kit/door_harness.h"
#include "platform/cp437.h"
#include "platform/errors.h"

namespace ak {
namespace {

// A caller who types only when the screen asks: each step waits for its text to appear in
// what the door has sent since the previous step, then types its keys.
class ScriptedCaller : public FakeTransport {
 public:
  ScriptedCaller& When(std::string trigger, std::string keys) {
    steps_.push_back({std::move(trigger), std::move(keys)});
    return *this;
  }
  bool CharWaiting() override {
    Advance();
    return FakeTransport::CharWaiting();
  }
  int ReadChar() override {
    Advance();
    return FakeTransport::ReadChar();
  }
  size_t StepsLeft() const { return steps_.size(); }
  std::string NextTrigger() const { return steps_.empty() ? "" : steps_.front().trigger; }
  // What was sent after the first occurrence of `marker`.
  std::string After(const std::string& marker) const {
    std::string all = All();
    size_t at = all.find(marker);
    return at == std::string::npos ? "" : all.substr(at);
  }

 private:
  struct Step {
    std::string trigger, keys;
  };
  void Advance() {
    while (input.empty() && !steps_.empty()) {
      std::string all = All();
      size_t at = all.find(steps_.front().trigger, mark_);
      if (at == std::string::npos) return;
      mark_ = at + steps_.front().trigger.size();
      Feed(steps_.front().keys);
      steps_.pop_front();
    }
  }
  std::deque<Step> steps_;
  size_t mark_ = 0;
};

const char* const kEnter = "\r";
const char* const kContinue = "to Continue";  // every PressEnter prompt
const char* const kMenuPrompt = "hoice:";     // the main menu's "Enter-Choice:"

// TRIBBS.SYS for caller John Doe, record 42, ANSI, 30 minutes, node 1 on COM1.
std::string TribbsSys(const std::string& ansi = "Y") {
  return "42\r\nJOHN DOE\r\nSECRET\r\n30\r\nN\r\n" + ansi +
         "\r\n30\r\n503-555-1212\r\nPORTLAND, OR\r\n04/01/70\r\n1\r\n1\r\n14400\r\n38400\r\n"
         "N\r\nY\r\nTHE ASPHALT JUNGLE BBS\r\nSAM SYSOP\r\n";
}

class GameCall : public ::testing::Test {
 protected:
  GameCall() {
    h.dir.Write("asphalt.cfg",
                "TRIBBS.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n20\r\n5\r\n3\r\n10\r\n4\r\n");
    h.dir.Write("TRIBBS.SYS", TribbsSys());
    for (const char* screen : {"open", "screen", "main", "time", "closeme", "instruc1",
                               "instruc2", "instruc3", "instruc4", "instruc5"}) {
      h.dir.Write(std::string(screen) + ".ans", std::string("[") + screen + " screen]\r\n");
    }
  }

  // Plays one call to its end; returns the exit code.
  int Call(ScriptedCaller& caller, const std::string& tail = "asphalt.cfg") {
    caller.carrier = true;
    h.platform.transport = &caller;
    door = std::make_unique<Door>(h.platform);
    game = std::make_unique<Game>(*door);
    int code = -1;
    try {
      game->GameStartup(tail);
    } catch (const ProgramExit& e) {
      code = e.code();
    }
    h.platform.transport = nullptr;  // the caller goes before the door does
    EXPECT_EQ(caller.StepsLeft(), 0u) << "waiting for: " << caller.NextTrigger();
    return code;
  }

  // Answers the terminal probe and reads the opening screen.
  static ScriptedCaller& Opening(ScriptedCaller& c) {
    return c.When("\x1b[6n", "\x1b[12;1R").When(kContinue, kEnter);
  }
  // Signs up as a new player under `alias`.
  static ScriptedCaller& SignUp(ScriptedCaller& c, const std::string& alias) {
    Opening(c).When("Would you like to play?", "y")
        .When("Which Alias would you like to use? ", alias + kEnter)
        .When("is the Alias you want to use?", "Y");
    for (int i = 0; i < 5; ++i) c.When(kContinue, kEnter);
    return c;
  }
  static ScriptedCaller& Quit(ScriptedCaller& c, const std::string& seeList = "n") {
    return c.When(kMenuPrompt, "q").When("Would you like to see the Top Ten List?", seeList);
  }

  std::string PlayerDat() { return h.dir.Read("player.dat"); }
  void StorePlayer(const PlayerRecord& r) { h.dir.Write("player.dat", EncodePlayerRecord(r)); }

  static PlayerRecord NewRazor() { return RazorSignedUpToday(); }

  testing::DoorHarness h;
  std::unique_ptr<Door> door;
  std::unique_ptr<Game> game;
};

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}

TEST_F(GameCall, NewCallerSignsUpUsesTheMenuAndQuits) {
  ScriptedCaller c;
  SignUp(c, "Razor")
      .When(kMenuPrompt, "Y")
      .When(kContinue, kEnter)
      .When(kMenuPrompt, "i");
  for (int i = 0; i < 5; ++i) c.When(kContinue, kEnter);
  c.When(kMenuPrompt, "xl").When(kContinue, kEnter);  // x is no key of the menu
  Quit(c);
  EXPECT_EQ(Call(c), 0);

  // player.dat: one record, field by field.
  std::string rec = PlayerDat();
  ASSERT_EQ(rec.size(), 150u);
  EXPECT_EQ(rec.substr(0, 30), "JOHN DOE" + std::string(22, ' '));
  EXPECT_EQ(rec.substr(30, 20), "Razor" + std::string(15, ' '));
  EXPECT_EQ(rec.substr(50, 2), Bytes({42, 0}));          // BbsUserRecord
  EXPECT_EQ(rec.substr(52, 2), Bytes({3, 0}));           // BossVisitsLeft
  EXPECT_EQ(rec.substr(54, 10), "12-12-2026");
  EXPECT_EQ(rec.substr(64, 8), std::string(8, '\0'));    // Points, PayoffTotal
  EXPECT_EQ(rec.substr(72, 2), Bytes({20, 0}));          // FightsLeft
  EXPECT_EQ(rec.substr(74, 2), Bytes({100, 0}));         // Health
  EXPECT_EQ(rec.substr(76, 4), Bytes({0xE8, 3, 0, 0}));  // Money 1000
  EXPECT_EQ(rec.substr(80, 6), Bytes({5, 0, 1, 0, 0, 0}));  // Robberies, Level, Gang
  EXPECT_EQ(rec.substr(86, 21), "Nothing" + std::string(14, ' '));
  EXPECT_EQ(rec.substr(107, 8), std::string(8, '\0'));   // WeaponNumber, WeaponBuyBack
  EXPECT_EQ(rec.substr(115, 2), Bytes({100, 0}));        // AttackStrength
  EXPECT_EQ(rec.substr(117, 18), "Nothing" + std::string(11, ' '));
  EXPECT_EQ(rec.substr(135, 8), std::string(8, '\0'));
  EXPECT_EQ(rec.substr(143, 2), Bytes({100, 0}));        // DefensiveStrength
  EXPECT_EQ(rec.substr(145, 1), "N");
  EXPECT_EQ(rec.substr(146, 4), Bytes({10, 0, 4, 0}));   // Blackjack hands, Vinny talks
  EXPECT_EQ(DecodePlayerRecord(rec), NewRazor());

  // The score file and the bulletins, made fresh (a score of 0 earns no place).
  std::string score = "asphalt.BLT\r\n";
  for (int i = 0; i < 10; ++i) score += " 0 ,NO NAME\r\n";
  EXPECT_EQ(h.dir.Read("asphalt.BUL"), score);
  TopTenTable zeros;
  zeros.ScoreFile = "asphalt.BUL";
  zeros.BulletinPath = "asphalt.BLT";
  zeros.Name.fill("NO NAME");
  TopTenFiles expected = FormatTopTen(zeros, "Asphalt Kings", h.clock.Now());
  EXPECT_EQ(h.dir.Read("asphalt.BLT"), expected.plain);
  EXPECT_EQ(h.dir.Read("asphaltG.BLT"), expected.ansi);

  // The drop file went back with the caller's own name, not the alias.
  std::string drop = h.dir.Read("TRIBBS.SYS");
  EXPECT_EQ(drop.substr(0, 14), "42\r\nJOHN DOE\r\n");
  EXPECT_EQ(door->cs().UserName, "JOHN DOE");

  std::string sent = c.All();
  // The time screen with both counts.
  EXPECT_NE(sent.find("[time screen]"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[10;43f"), std::string::npos);
  // x drew nothing: the menu screen was sent once per activity (sign-on, Y, I, L).
  size_t menus = 0;
  for (size_t at = sent.find("[main screen]"); at != std::string::npos;
       at = sent.find("[main screen]", at + 1)) {
    ++menus;
  }
  EXPECT_EQ(menus, 4u);
  // L showed the bulletin without asking; Q asked first and the answer n skipped it.
  EXPECT_NE(sent.find("Asphalt Kings Top Ten Scores"), std::string::npos);
  std::string afterQuit = c.After("Would you like to see the Top Ten List?");
  EXPECT_EQ(afterQuit.find("Top Ten Scores"), std::string::npos);
  EXPECT_NE(afterQuit.find("[closeme screen]"), std::string::npos);
  EXPECT_NE(afterQuit.find("Thank you for using"), std::string::npos);
}

TEST_F(GameCall, SecondCallFindsTheRecordAndTheTopTenTakesTheAlias) {
  PlayerRecord stored = NewRazor();
  stored.Points = 48211;
  stored.Money = 777;
  stored.FightsLeft = 2;
  stored.Health = 40;
  StorePlayer(stored);
  ScriptedCaller c;
  Opening(c).When(kMenuPrompt, "L").When(kContinue, kEnter);
  Quit(c, "Y").When(kContinue, kEnter);
  EXPECT_EQ(Call(c), 0);

  std::string sent = c.All();
  EXPECT_EQ(sent.find("Would you like to play?"), std::string::npos);
  // Same day: the counters are kept; the record comes back unchanged.
  EXPECT_EQ(DecodePlayerRecord(PlayerDat()), stored);
  EXPECT_EQ(PlayerDat().size(), 150u);

  std::string score = "asphalt.BLT\r\n 48211 ,Razor\r\n";
  for (int i = 0; i < 9; ++i) score += " 0 ,NO NAME\r\n";
  EXPECT_EQ(h.dir.Read("asphalt.BUL"), score);
  std::string plain = h.dir.Read("asphalt.BLT");
  EXPECT_NE(plain.find("\r\n           1. Razor" + std::string(37, ' ') + "     48211\r\n"),
            std::string::npos);
  EXPECT_NE(h.dir.Read("asphaltG.BLT").find("\x1b[1;31;40m\x1b[11C 1. Razor\x1b[1;31;40m\x1b[40C"),
            std::string::npos);
  // Shown twice (L and the quit), each time under the alias; the drop file keeps the name.
  EXPECT_NE(c.After("Top Ten Scores").find("Top Ten Scores", 5), std::string::npos);
  EXPECT_EQ(h.dir.Read("TRIBBS.SYS").substr(0, 14), "42\r\nJOHN DOE\r\n");
}

// The scores for the web after a scripted call: the same places as the plain bulletin the
// call rewrote (filled ones, aliases in UTF-8), the players on file and the last winner.
TEST_F(GameCall, TheScoresForTheWebMatchThePlainBulletinAfterACall) {
  PlayerRecord other = NewRazor();
  other.RealName = "JANE ROE";
  other.PlayerAlias = "Se\xA4ora";
  other.Points = 9000;
  PlayerRecord razor = NewRazor();
  razor.Points = 4500;
  h.dir.Write("player.dat", EncodePlayerRecord(other) + EncodePlayerRecord(razor));
  std::string score = "asphalt.BLT\r\n 9000 ,Se\xA4ora\r\n 7000 ,Viper\r\n 300 ,Ace\r\n";
  for (int i = 0; i < 7; ++i) score += " 0 ,NO NAME\r\n";
  h.dir.Write("asphalt.BUL", score);
  h.dir.Write("lastwin.dat", "\"Viper               \"\r\n");
  ScriptedCaller c;
  Quit(Opening(c));
  EXPECT_EQ(Call(c), 0);

  // The places the plain bulletin shows with a name: lines 4-13, "  n. Name" up to column 56,
  // the points in columns 57-66.
  std::vector<std::tuple<int, std::string, int>> shown;
  std::string plain = h.dir.Read("asphalt.BLT");
  std::istringstream lines(plain);
  int lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    if (++lineNumber < 4 || lineNumber > 13) continue;
    std::string entry = line.substr(0, 56);
    entry = entry.substr(entry.find_first_not_of(' '));
    entry = entry.substr(0, entry.find_last_not_of(' ') + 1);
    size_t dot = entry.find(". ");
    std::string name = entry.substr(dot + 2);
    int points = std::stoi(line.substr(56, 10));
    if (name == "NO NAME" && points == 0) continue;
    shown.emplace_back(std::stoi(entry.substr(0, dot)), Cp437ToUtf8(name), points);
  }
  ASSERT_EQ(shown.size(), 4u) << plain;

  std::vector<std::tuple<int, std::string, int>> listed;
  std::string json = h.dir.Read("asphalt.json");
  const std::string rank = "{\"rank\": ", alias = ", \"alias\": \"", points = "\", \"points\": ";
  for (size_t at = json.find(rank); at != std::string::npos; at = json.find(rank, at + 1)) {
    size_t a = json.find(alias, at), p = json.find(points, at), e = json.find('}', at);
    ASSERT_TRUE(a != std::string::npos && p != std::string::npos && e != std::string::npos);
    listed.emplace_back(std::stoi(json.substr(at + rank.size())),
                        json.substr(a + alias.size(), p - a - alias.size()),
                        std::stoi(json.substr(p + points.size(), e - p - points.size())));
  }
  EXPECT_EQ(listed, shown) << json;
  EXPECT_EQ(std::get<1>(listed.at(0)), "Se\xC3\xB1ora");
  EXPECT_EQ(std::get<1>(listed.at(2)), "Razor");
  EXPECT_NE(json.find("\"written\": \"2026-12-12T14:00:"), std::string::npos) << json;
  EXPECT_NE(json.find("\"players\": 2,\n  \"lastWinner\": \"Viper\","), std::string::npos);
}

// A caller who also notes on the door's clock when texts went out.
class ClockedCaller : public ScriptedCaller {
 public:
  explicit ClockedCaller(Clock& clock) : clock_(clock) {}
  void Send(std::string_view bytes) override {
    ScriptedCaller::Send(bytes);
    for (auto& [text, at] : seen) {
      if (at < 0 && bytes.find(text) != std::string_view::npos) at = clock_.Monotonic();
    }
  }
  std::map<std::string, double> seen;  // text -> the moment it was first sent (-1: not yet)

 private:
  Clock& clock_;
};

TEST_F(GameCall, AnIdleCallerAtTheMenuIsTimedOutAfterFourMinutes) {
  StorePlayer(NewRazor());
  ClockedCaller c(h.clock);
  const std::string timeout = "Keyboard timeout after 4.0 minutes . . .";
  c.seen = {{kMenuPrompt, -1}, {timeout, -1}};
  Opening(c);  // then nothing more at the menu
  EXPECT_EQ(Call(c), 0);
  ASSERT_GE(c.seen[kMenuPrompt], 0) << "the menu was never shown";
  ASSERT_GE(c.seen[timeout], 0) << "no keyboard timeout";
  // Idle for 240 seconds is still in time; the message goes out at second 241.
  EXPECT_EQ(c.seen[timeout] - c.seen[kMenuPrompt], 241);
  EXPECT_NE(c.After(timeout).find("Thank you for using"), std::string::npos);
  EXPECT_EQ(DecodePlayerRecord(PlayerDat()), NewRazor()) << "the record is kept as it was";
}

TEST_F(GameCall, NextDayResetsCountersHealthAndKilledToday) {
  PlayerRecord stored = NewRazor();
  stored.LastDate = "12-11-2026";
  stored.FightsLeft = 0;
  stored.RobberiesLeft = 0;
  stored.BossVisitsLeft = 0;
  stored.BlackjackHandsLeft = 0;
  stored.VinnyTalksLeft = 0;
  stored.Health = 5;
  stored.KilledToday = "Y";
  stored.Money = 31337;
  stored.Level = 4;
  StorePlayer(stored);
  ScriptedCaller c;
  Quit(Opening(c));
  EXPECT_EQ(Call(c), 0);
  PlayerRecord expected = stored;
  expected.LastDate = "12-12-2026";
  expected.FightsLeft = 20;
  expected.RobberiesLeft = 5;
  expected.BossVisitsLeft = 3;
  expected.BlackjackHandsLeft = 10;
  expected.VinnyTalksLeft = 4;
  expected.Health = 100;
  expected.KilledToday = "N";
  EXPECT_EQ(DecodePlayerRecord(PlayerDat()), expected);
}

TEST_F(GameCall, KilledTodayIsTurnedAwayAndNothingIsWritten) {
  PlayerRecord stored = NewRazor();
  stored.KilledToday = "Y";
  stored.Health = 0;
  StorePlayer(stored);
  std::string before = PlayerDat();
  ScriptedCaller c;
  Opening(c).When("You have been killed today!", "").When(kContinue, kEnter);
  EXPECT_EQ(Call(c), 0);
  EXPECT_EQ(PlayerDat(), before);
  EXPECT_FALSE(h.dir.Exists("asphalt.BUL"));
  std::string after = c.After("You have been killed today!");
  EXPECT_NE(after.find("[closeme screen]"), std::string::npos);
  EXPECT_EQ(c.All().find("[main screen]"), std::string::npos);
}

TEST_F(GameCall, DecliningToPlayCreatesNoRecord) {
  ScriptedCaller c;
  Opening(c).When("Would you like to play?", "n");
  EXPECT_EQ(Call(c), 0);
  EXPECT_EQ(PlayerDat(), "");
  EXPECT_NE(c.After("Would you like to play?").find("[closeme screen]"), std::string::npos);
}

TEST_F(GameCall, AliasDialogueRefusals) {
  PlayerRecord other = NewRazor();
  other.RealName = "Someone Else";
  other.PlayerAlias = "Nightowl";
  StorePlayer(other);
  ScriptedCaller c;
  Opening(c)
      .When("Would you like to play?", "Y")
      .When("Which Alias would you like to use? ", "Bad\"Name\r")
      .When("You cannot use quotations in your Alias!", "")
      .When(kContinue, kEnter)
      .When("Which Alias would you like to use? ", "NIGHT\r")  // part of Nightowl
      .When("Sorry...That Alias is already in use here!", "")
      .When(kContinue, kEnter)
      .When("Which Alias would you like to use? ", "   \r")  // nothing but blanks
      .When("Sorry...That Alias is already in use here!", "")
      .When(kContinue, kEnter)
      .When("Which Alias would you like to use? ", " Bob \r")
      .When("is the Alias you want to use?", "n")  // declined: asked again
      .When("Which Alias would you like to use? ", "Nightowl2\r")
      .When("is the Alias you want to use?", "y");
  for (int i = 0; i < 5; ++i) c.When(kContinue, kEnter);
  Quit(c);
  EXPECT_EQ(Call(c), 0);
  std::string dat = PlayerDat();
  ASSERT_EQ(dat.size(), 300u);
  EXPECT_EQ(DecodePlayerRecord(dat.substr(150)).PlayerAlias, "Nightowl2");

  std::string sent = c.All();
  // " Bob " was offered without its blanks (this drop file asks for no colours).
  EXPECT_NE(sent.find("\x1b[11;9fBob is the Alias you want to use? [Y/N]"), std::string::npos);
  // A refusal clears rows 10, 11 and 16; declining clears only rows 10 and 11.
  auto segment = [&](const std::string& from) {
    size_t b = sent.find(from);
    size_t e = sent.find("Which Alias would you like to use? ", b);
    return sent.substr(b, e - b);
  };
  for (const char* refusal : {"You cannot use quotations", "Sorry...That Alias"}) {
    std::string seg = segment(refusal);
    for (const char* row : {"\x1b[10;9f", "\x1b[11;9f", "\x1b[16;9f"}) {
      EXPECT_NE(seg.find(std::string(row) + "\x1b[0m\x1b[1;37;40m" +
                         std::string(65, ' ')),
                std::string::npos)
          << refusal << " row " << row + 2;
    }
  }
  std::string declined = segment("fBob is the Alias");
  EXPECT_NE(declined.find("\x1b[10;9f"), std::string::npos);
  EXPECT_NE(declined.find("\x1b[11;9f"), std::string::npos);
  EXPECT_EQ(declined.find("\x1b[16;9f"), std::string::npos);
}

TEST_F(GameCall, CallerWithoutAnsiIsRefused) {
  h.dir.Write("TRIBBS.SYS", TribbsSys("N"));
  ScriptedCaller c;
  c.When(kContinue, kEnter);  // the terminal never answers the probe
  EXPECT_EQ(Call(c), 0);
  std::string sent = c.All();
  EXPECT_NE(sent.find("Sorry....You need ANSI to use this door!"), std::string::npos);
  EXPECT_EQ(sent.find("[open screen]"), std::string::npos);
  EXPECT_FALSE(h.dir.Exists("player.dat"));
  EXPECT_NE(c.After("You need ANSI").find("Thank you for using"), std::string::npos);
}

TEST_F(GameCall, RunTimeErrorsEndThroughTheGamesTrap) {
  // The door's own four lines satisfy the door, but a new player needs the game's daily
  // limits from asphalt.cfg, which is missing.
  h.dir.Write("door.cfg", "TRIBBS.SYS\r\nThe Asphalt Jungle\r\nSam\r\nSysop\r\n");
  ASSERT_TRUE(Files(h.dir.path()).Remove("asphalt.cfg"));
  ScriptedCaller c;
  SignUp(c, "Razor");
  EXPECT_EQ(Call(c, "door.cfg"), 0);
  EXPECT_EQ(h.dir.Read("PLIGHT.ERR"),
            "Porchlight: ERROR #  53  in Line 1400  ON 12-12-2026 AT 14:00:06 "
            "(asphalt.cfg: file not found)\r\n");
  EXPECT_EQ(PlayerDat(), "");
  EXPECT_EQ(h.dir.Read("TRIBBS.SYS"), TribbsSys());  // the drop file is not rewritten
}

TEST_F(GameCall, LimitsTheGameCannotCountArePlayedAsTheNearestAndLogged) {
  // A hand-edited file: too large, words, negative, and a line short. The door's four lines
  // keep their places whatever a line holds.
  h.dir.Write("asphalt.cfg",
              "TRIBBS.SYS\r\nThe Pit, Inc\r\nSam\r\nSysop\r\n99999\r\nthree\r\n-4\r\n7\r\n");
  ScriptedCaller c;
  Quit(SignUp(c, "Razor"));
  EXPECT_EQ(Call(c), 0);
  std::string rec = PlayerDat();
  ASSERT_EQ(rec.size(), 150u) << "signed up and saved";
  EXPECT_EQ(rec.substr(72, 2), Bytes({0xFF, 0x7F}));   // FightsLeft 32767
  EXPECT_EQ(rec.substr(80, 2), Bytes({0, 0}));         // RobberiesLeft
  EXPECT_EQ(rec.substr(52, 2), Bytes({0, 0}));         // BossVisitsLeft
  EXPECT_EQ(rec.substr(146, 4), Bytes({7, 0, 0, 0}));  // Blackjack hands, Vinny talks
  EXPECT_EQ(h.dir.Read("PLIGHT.ERR"),
            "asphalt.cfg line 5: \"99999\" is not a whole number from 0 to 32767; playing with "
            "32767 ON 12-12-2026 AT 14:00:04\r\n"
            "asphalt.cfg line 6: \"three\" is not a whole number from 0 to 32767; playing with "
            "0 ON 12-12-2026 AT 14:00:04\r\n"
            "asphalt.cfg line 7: \"-4\" is not a whole number from 0 to 32767; playing with "
            "0 ON 12-12-2026 AT 14:00:04\r\n"
            "asphalt.cfg line 9: \"\" is not a whole number from 0 to 32767; playing with "
            "0 ON 12-12-2026 AT 14:00:04\r\n");
  EXPECT_NE(c.All().find("The Pit, Inc"), std::string::npos) << "the BBS name whole";
}

TEST_F(GameCall, RandomNumbersAreSeededOncePerCall) {
  StorePlayer(NewRazor());
  for (std::optional<uint32_t> seed : {std::optional<uint32_t>(), std::optional<uint32_t>(77)}) {
    h.random.seeds = 0;
    ScriptedCaller c;
    Quit(Opening(c).When(kMenuPrompt, "Y").When(kContinue, kEnter));
    h.platform.transport = &c;
    Door d(h.platform);
    Game g(d);
    g.SeedOverride = seed;
    EXPECT_THROW(g.GameStartup("asphalt.cfg"), ProgramExit);
    h.platform.transport = nullptr;
    EXPECT_EQ(h.random.seeds, 1);
    EXPECT_EQ(h.random.last_seed, seed ? *seed : static_cast<uint32_t>(h.clock.SecondsOfDay()))
        << "the time of day, taken at sign-on";
  }
}

// ShowMessage on its own, for a caller already on the line.
class Messages : public ::testing::Test {
 protected:
  Messages() : game(h.door) { h.RemoteCaller(); }
  testing::DoorHarness h;
  Game game;
};

TEST_F(Messages, SettingsPersistBetweenCalls) {
  game.ShowMessage("First", {.color = 14, .row = 5, .column = 10, .centred = 0, .codes = 1});
  EXPECT_EQ(h.Sent(), "\x1b[5;10f\x1b[1;33;40mFirst\x1b[0m\r\n");
  h.ClearSent();
  // Only colour and row: the column and the codes flag stay as the last call left them.
  game.ShowMessage("~Second~", {.color = 7, .row = 6});
  EXPECT_EQ(h.Sent(),
            "\x1b[6;10f\x1b[0;37;40m\x1b[0m\x1b[1;34;40mSecond\x1b[0m\x1b[0;37;40m\x1b[0m"
            "\r\n");
  h.ClearSent();
  // Centred: the column does not matter; then the next call keeps centring too.
  game.ShowMessage("1234567890", {.color = 15, .row = 7, .column = 70, .centred = 1});
  game.ShowMessage("abcd", {.row = 8});
  EXPECT_EQ(h.Sent(),
            "\x1b[7;35f\x1b[1;37;40m1234567890\x1b[0m\r\n"
            "\x1b[8;38f\x1b[1;37;40mabcd\x1b[0m\r\n");
  EXPECT_EQ(h.door.cs().CursorRow, 9);
  EXPECT_EQ(h.door.cs().CursorCol, 1);
}

}  // namespace
}  // namespace ak
