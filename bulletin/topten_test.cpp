/*
 * Tests the top-ten module at three levels. Pure functions (AnsiBulletinPath, PlaceScore and
 * FormatTopTen) are checked case by case and byte for byte. ReadTopTen is run against files in a
 * temporary directory, and UpdateTopTen and OfferTopTen are driven through a DoorHarness whose
 * ProgramExit is turned into an exit code. Last come a whole call through the built program and
 * forked processes acting as nodes that contend for the score file's lock.
 */
#include "bulletin/topten.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "kit/door_harness.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "testing/child_process.h"
#include "testing/door_call.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

TEST(AnsiBulletinPath, PutsAGAtTheEndOfTheBaseName) {
  // Each pair is a bulletin path and the ANSI path expected beside it; the directory part is never
  // changed, whichever separator or dots it has.
  const std::pair<const char*, const char*> cases[] = {
      {"asphalt.BLT", "asphaltG.BLT"},
      {"BULLETIN.5", "BULLETIG.5"},
      {"C:\\BBS\\TOPTEN", "C:\\BBS\\TOPTENG"},
      {"C:\\BBS\\BULLETIN", "C:\\BBS\\BULLETIG"},  // no dot, 8 characters
      {"C:\\PCB.DIR\\BLT", "C:\\PCB.DIR\\BLTG"},     // a dot in the directory is not the file's
      {"C:\\GEN\\A.B.C", "C:\\GEN\\AG.B.C"},
      {"", "G"},
      // Linux paths: '/' separates as '\\' does, and a dot in a folder stays the folder's.
      {"/srv/bbs/text/topten", "/srv/bbs/text/toptenG"},
      {"/srv/bbs/text/bulletin", "/srv/bbs/text/bulletiG"},
      {"/srv/bbs.d/text/topten", "/srv/bbs.d/text/toptenG"},
      {"/srv/bbs.d/text/asphalt.blt", "/srv/bbs.d/text/asphaltG.blt"},
      {"../text.new/TOPTEN.BLT", "../text.new/TOPTENG.BLT"},
      {"C:\\BBS.1/text\\topten", "C:\\BBS.1/text\\toptenG"},
  };
  // The input goes with each failure, so a failing case names itself.
  for (auto [in, out] : cases) EXPECT_EQ(AnsiBulletinPath(in), out) << in;
}

// Fills places from 1 in order (at most ten entries); every later place gets score 0 and "NO
// NAME".
TopTenTable Table(std::initializer_list<std::pair<int32_t, const char*>> entries) {
  TopTenTable t;
  t.ScoreFile = "asphalt.BUL";
  t.BulletinPath = "asphalt.BLT";
  int i = 0;
  for (auto [score, name] : entries) {
    t.Score[i] = score;
    t.Name[i] = name;
    ++i;
  }
  for (; i < 10; ++i) t.Name[i] = "NO NAME";
  return t;
}

TEST(PlaceScore, OrderingCases) {
  const auto base = Table({{9000, "Ace"}, {8000, "Bo"}, {5000, "Cy"}, {3000, "Di"}, {2000, "Ed"},
                           {1000, "Flo"}});
  struct Case {
    const char* what;
    int32_t score;
    const char* name;
    bool changed;
    // A run of places compared from wherever its first pair appears in the table, not from place
    // 1.
    std::vector<std::pair<int32_t, std::string>> top;  // the first places afterwards
  };
  // "cy" matches Cy without regard to case, but 4000 is below its 5000, so nothing moves.
  const Case cases[] = {
      {"place 3 going lower stays", 4000, "cy", false,
       {{9000, "Ace"}, {8000, "Bo"}, {5000, "Cy"}, {3000, "Di"}}},
      {"place 3 going higher moves up, old entry gone", 8500, "CY", true,
       {{9000, "Ace"}, {8500, "Cy"}, {8000, "Bo"}, {3000, "Di"}, {2000, "Ed"}, {1000, "Flo"},
        {0, "NO NAME"}}},
      {"a tie with place 5 goes below it", 2000, "newbie", true,
       {{3000, "Di"}, {2000, "Ed"}, {2000, "Newbie"}, {1000, "Flo"}, {0, "NO NAME"}}},
      {"a new name is proper-cased", 100, "mc'DONALD iii", true,
       {{1000, "Flo"}, {100, "Mc'Donald Iii"}, {0, "NO NAME"}}},
  };
  for (const Case& c : cases) {
    TopTenTable t = base;
    EXPECT_EQ(PlaceScore(t, c.score, c.name), c.changed) << c.what;
    // Compare from the first place that the case names.
    int start = 0;
    // Finds the first place equal to the case's first pair; when none matches, the ASSERT ends the
    // case.
    while (start < 10 && !(t.Score[start] == c.top[0].first && t.Name[start] == c.top[0].second))
      ++start;
    ASSERT_LT(start, 10) << c.what;
    for (size_t k = 0; k < c.top.size(); ++k) {
      EXPECT_EQ(t.Score[start + k], c.top[k].first) << c.what << " place " << start + k + 1;
      EXPECT_EQ(t.Name[start + k], c.top[k].second) << c.what << " place " << start + k + 1;
    }
  }
}

TEST(PlaceScore, ZeroNeverEntersAListOfZerosAndAFullListDropsTheLast) {
  TopTenTable zeros = Table({});
  // 0 is not lower than 0, so no place is found and the list of zeros stays as it is.
  EXPECT_FALSE(PlaceScore(zeros, 0, "Nobody"));
  EXPECT_TRUE(PlaceScore(zeros, 1, "first"));
  EXPECT_EQ(zeros.Name[0], "First");
  EXPECT_EQ(zeros.Name[1], "NO NAME");

  TopTenTable full = Table({{100, "A"}, {90, "B"}, {80, "C"}, {70, "D"}, {60, "E"}, {50, "F"},
                            {40, "G"}, {30, "H"}, {20, "I"}, {10, "J"}});
  // 10 only ties J, the last entry, so no place is lower and the full list is unchanged.
  EXPECT_FALSE(PlaceScore(full, 10, "K"));
  EXPECT_TRUE(PlaceScore(full, 55, "K"));
  EXPECT_EQ(full.Name[5], "K");
  EXPECT_EQ(full.Name[6], "F");
  EXPECT_EQ(full.Name[9], "I");  // J fell off
  // Negative scores sort like any other.
  TopTenTable neg = Table({{-5, "A"}});
  // -5 is below -1, so B takes place 1 ahead of A.
  EXPECT_TRUE(PlaceScore(neg, -1, "B"));
  EXPECT_EQ(neg.Name[0], "B");
}

TEST(FormatTopTen, FilesByteForByte) {
  TopTenTable t = Table({{48211, "Smoky"}, {-75, "Low Rider"}});
  t.Name[9] = "Tenth Man";
  t.Score[9] = 1234567890;
  TopTenFiles f = FormatTopTen(t, "Asphalt Kings", DateTime{2026, 3, 7, 9, 5, 59});

  // Number formatting as the score file gets it: a blank before a non-negative number, and a blank
  // after every number, before the comma.
  std::string score = "asphalt.BLT\r\n 48211 ,Smoky\r\n-75 ,Low Rider\r\n";
  for (int i = 0; i < 7; ++i) score += " 0 ,NO NAME\r\n";
  score += " 1234567890 ,Tenth Man\r\n";
  EXPECT_EQ(f.score, score);

  const std::string eq(79, '=');
  std::string plain;
  // (80 - 28) / 2 = 26 blanks; the date line below gives (80 - 35) / 2 = 22, and the seconds are
  // not shown.
  plain += std::string(26, ' ') + "Asphalt Kings Top Ten Scores\r\n";  // 28 characters
  plain += std::string(22, ' ') + "Last updated on 03-07-2026 at 09:05\r\n";  // 35
  plain += eq + "\r\n";
  // Every place line is 56 characters before its score: 11 + 8 + 37 here, 11 + 10 + 35 for the NO
  // NAME lines, and 10 + 13 + 33 for place 10.
  plain += "           1. Smoky" + std::string(37, ' ') + "     48211\r\n";
  plain += "           2. Low Rider" + std::string(33, ' ') + "       -75\r\n";
  for (int p = 3; p <= 9; ++p) {
    plain += "           " + std::to_string(p) + ". NO NAME" + std::string(35, ' ') +
             "         0\r\n";
  }
  plain += "          10. Tenth Man" + std::string(33, ' ') + "1234567890\r\n";
  plain += eq + "\r\n";
  EXPECT_EQ(f.plain, plain);

  const std::string esc = "\x1b";
  const std::string dbl(79, '\xCD');
  const std::string red = esc + "[1;31;40m", cyan = esc + "[1;36;40m";
  std::string ansi;
  ansi += esc + "[1;37;40m" + esc + "[26CAsphalt Kings Top Ten Scores\r\n";
  ansi += esc + "[1;32;40m" + esc + "[22CLast updated on 03-07-2026 at 09:05\r\n";
  ansi += esc + "[1;33;40m" + dbl + "\r\n";
  // ESC[11C is the lead plus one, and the red code comes again before the score.
  ansi += red + esc + "[11C 1. Smoky" + red + esc + "[40C     48211\r\n";  // 49 - 9
  ansi += cyan + esc + "[11C 2. Low Rider" + cyan + esc + "[36C       -75\r\n";
  for (int p = 3; p <= 9; ++p) {
    // " 3. NO NAME" is 11 characters, so the move is 49 - 11 = 38.
    ansi += cyan + esc + "[11C " + std::to_string(p) + ". NO NAME" + cyan + esc +
            "[38C         0\r\n";
  }
  ansi += cyan + esc + "[10C 10. Tenth Man" + cyan + esc + "[36C1234567890\r\n";  // 50 - 14
  ansi += esc + "[1;33;40m" + dbl + "\r\n";
  EXPECT_EQ(f.ansi, ansi);
}

// The score move is 49 minus the entry for places 1 to 9 and 50 minus it for place 10, clamped to
// 1. A place-1 name of 43 is an entry of 47 and gives 2; 45 would give 0 and becomes 1.
TEST(FormatTopTen, LongNamesKeepTheScoreColumnMoveAtOneOrMore) {
  // " 1. " and a name of 44 (" 10. " and 43) end one column before the score; longer names move
  // the cursor by one, never by 0 (which terminals take as 1 anyway) or a negative count.
  struct Case {
    int place;
    size_t nameLength;
    int move;
  };
  const Case cases[] = {{1, 44, 1}, {1, 45, 1}, {1, 46, 1}, {1, 60, 1}, {1, 43, 2},
                        {10, 44, 1}, {10, 45, 1}, {10, 46, 1}, {10, 43, 2}};
  const std::string esc = "\x1b";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.place) + "/" + std::to_string(c.nameLength));
    TopTenTable t = Table({});
    const std::string name(c.nameLength, 'N');
    t.Name[c.place - 1] = name;
    t.Score[c.place - 1] = 77;
    TopTenFiles f = FormatTopTen(t, "Asphalt Kings", DateTime{2026, 3, 7, 9, 5, 59});
    const std::string colour = esc + (c.place == 1 ? "[1;31;40m" : "[1;36;40m");
    // Place 10 starts with ESC[10C (its lead 9 plus one), against ESC[11C for place 1.
    const std::string line = colour + esc + (c.place == 1 ? "[11C" : "[10C") + " " +
                             std::to_string(c.place) + ". " + name + colour + esc + "[" +
                             std::to_string(c.move) + "C        77\r\n";
    EXPECT_NE(f.ansi.find(line), std::string::npos) << f.ansi;
    // Checked over the whole ANSI bulletin, the centred title and date lines included.
    EXPECT_EQ(f.ansi.find(esc + "[0C"), std::string::npos);
    EXPECT_EQ(f.ansi.find(esc + "[-"), std::string::npos);
  }
}

// Files is rooted at the temporary directory, so score files are found by name there.
class ScoreFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  Files files{dir.path()};
};

TEST_F(ScoreFileTest, MissingOrDamagedFileIsMadeAfresh) {
  const std::string fresh =
      "asphalt.BLT\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n"
      "0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n0,NO NAME\r\n";
  // The empty case writes no file at all. The five- and nine-byte cases fall under kDamagedBelow
  // and are removed and remade; the blanks around " asphalt " are trimmed from every name derived
  // from it.
  for (const char* before : {"", "12345", "123456789"}) {
    if (*before) dir.Write("asphalt.BUL", before);
    TopTenTable t = ReadTopTen(files, " asphalt ");
    EXPECT_EQ(dir.Read("asphalt.BUL"), fresh);
    EXPECT_EQ(t.ScoreFile, "asphalt.BUL");
    EXPECT_EQ(t.BulletinPath, "asphalt.BLT");
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(t.Score[i], 0);
      EXPECT_EQ(t.Name[i], "NO NAME");
    }
  }
}

// The ten bytes make one line, short of the eleven ReadTopTen needs, so it throws Input past end
// and leaves the file as it was.
TEST_F(ScoreFileTest, TenBytesAreNotDamagedAndAreKept) {
  // Ten bytes cannot hold eleven lines: the file is reported short, not made afresh.
  dir.Write("asphalt.BUL", "asphalt.\r\n");
  try {
    ReadTopTen(files, "asphalt");
    FAIL() << "a ten-byte score file was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrInputPastEnd);
  }
  EXPECT_EQ(dir.Read("asphalt.BUL"), "asphalt.\r\n");
}

TEST_F(ScoreFileTest, LinesAreReadAsScoreCommaName) {
  // Mixes CR LF, lone LF and lone CR line ends and ends without a line end, which still makes
  // eleven lines. "no comma here" keeps score 0 and the default empty name.
  dir.Write("asphalt.BUL",
            "C:\\BBS\\TOPTEN\r\n 48211 ,Smoky, Jr.\r\nno comma here\r\n-12.5,Neg\r\n2.5,Half\n"
            "0,A\r0,B\r\n0,C\r\n0,D\r\n0,E\r\n0,F");
  TopTenTable t = ReadTopTen(files, "asphalt");
  EXPECT_EQ(t.BulletinPath, "C:\\BBS\\TOPTEN");
  EXPECT_EQ(t.Score[0], 48211);
  EXPECT_EQ(t.Name[0], "Smoky, Jr.");
  EXPECT_EQ(t.Score[1], 0);
  EXPECT_EQ(t.Name[1], "");
  EXPECT_EQ(t.Score[2], -12);  // halves to even
  EXPECT_EQ(t.Score[3], 2);
  EXPECT_EQ(t.Name[9], "F");

  // Three lines are too few, so this is an error, not a fresh file.
  dir.Write("asphalt.BUL", "asphalt.BLT\r\n1,A\r\n2,B\r\n");
  try {
    ReadTopTen(files, "asphalt");
    FAIL() << "a short score file was accepted";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrInputPastEnd);
  }
}

// n empty places in score-file form, to follow a bulletin path line.
std::string NoNames(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0,NO NAME\r\n";
  return s;
}

class OfferTest : public ::testing::Test {
 protected:
  OfferTest() {
    h.RemoteCaller();
    // The call is set to begin now, so the call's time counts start at zero.
    h.door.cs().DoorStartMinute = h.door.cs().LogonMinute = 14 * 60;  // the call began now
    h.door.cs().ProgramName = "Asphalt Kings";
    h.door.BaseName = "asphalt";
  }
  // Runs `fn`; returns the exit code when it ended the program, -1 when it returned.
  int Run(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const ProgramExit& e) {
      return e.code();
    }
    return -1;
  }
  testing::DoorHarness h;
};

TEST_F(OfferTest, AskFirstAndTheAnswers) {
  // No score file exists yet, so this first writes a fresh one and then puts Razor in place 1.
  ASSERT_EQ(Run([&] { UpdateTopTen(h.door, 500, "Razor", 1); }), -1);
  const std::string question = "Would you like to see the Top Ten List? [Y/n] > ";

  // Answering n: the question is sent positioned at row 11, and no bulletin follows it.
  h.transport.Feed("n");
  ASSERT_EQ(Run([&] { OfferTopTen(h.door, "y"); }), -1);
  EXPECT_NE(h.Sent().find("\x1b[11;1f\x1b[1;33;40m                " + question),
            std::string::npos);
  EXPECT_EQ(h.Sent().find("Top Ten Scores"), std::string::npos);

  h.ClearSent();
  // Any answer but n shows the list.
  h.transport.Feed("x\r");  // any other key shows the list
  ASSERT_EQ(Run([&] { OfferTopTen(h.door, "Y"); }), -1);
  EXPECT_NE(h.Sent().find(" 1. Razor"), std::string::npos);

  h.ClearSent();
  h.transport.Feed("\r");  // "N" as the argument: no question
  ASSERT_EQ(Run([&] { OfferTopTen(h.door, "N"); }), -1);
  EXPECT_EQ(h.Sent().find(question), std::string::npos);
  // Fourteen lines, each in its colour with a line end.
  const std::string sent = h.Sent();
  // A sample of the fourteen rows: each is positioned at its own row, in the colour at that index
  // of kColours.
  const std::pair<const char*, const char*> lines[] = {
      {"\x1b[1;1f\x1b[1;37;40m", "Asphalt Kings Top Ten Scores"},
      {"\x1b[2;1f\x1b[1;32;40m", "Last updated on 12-12-2026 at 14:00"},
      {"\x1b[3;1f\x1b[1;33;40m", "====="},
      {"\x1b[4;1f\x1b[1;31;40m", " 1. Razor"},
      {"\x1b[5;1f\x1b[1;36;40m", " 2. NO NAME"},
      {"\x1b[13;1f\x1b[1;36;40m", "10. NO NAME"},
      {"\x1b[14;1f\x1b[1;33;40m", "====="},
  };
  for (auto [prefix, text] : lines) {
    size_t at = sent.find(prefix);
    ASSERT_NE(at, std::string::npos) << prefix + 1;
    // The text must come within 120 bytes after its row's position and colour codes.
    EXPECT_NE(sent.substr(at, 120).find(text), std::string::npos) << text;
  }
}

TEST_F(OfferTest, DamagedScoreFileIsDeletedAndReported) {
  // Both lengths are under kDamagedBelow, so the file is deleted and the apology is sent instead
  // of an error.
  for (const char* damaged : {"12345", "123456789"}) {
    SCOPED_TRACE(damaged);
    h.ClearSent();
    h.dir.Write("asphalt.BUL", damaged);
    h.transport.Feed("y\r");
    ASSERT_EQ(Run([&] { OfferTopTen(h.door, "Y"); }), -1);
    EXPECT_FALSE(h.dir.Exists("asphalt.BUL"));
    EXPECT_NE(h.Sent().find("Sorry, couldn't find the Top Ten List!\x1b[0m\x07"),
              std::string::npos);
  }
  // Ten bytes are not damaged: the file stays (its bulletin path names no bulletin).
  h.ClearSent();
  h.dir.Write("asphalt.BUL", "asphalt.\r\n");
  h.transport.Feed("y\r");
  // "asphalt." names no bulletin that exists, so this call ends the program; only the kept file
  // and the missing apology are checked.
  Run([&] { OfferTopTen(h.door, "Y"); });
  EXPECT_EQ(h.dir.Read("asphalt.BUL"), "asphalt.\r\n");
  EXPECT_EQ(h.Sent().find("Sorry, couldn't find the Top Ten List!"), std::string::npos);
}

TEST_F(OfferTest, FileErrorsEndTheProgramAtTheModulesLocation) {
  // A bulletin path whose directory does not exist.
  h.dir.Write("asphalt.BUL", "C:\\NOWHERE\\TOPTEN.BLT\r\n" + std::string(200, '\n'));
  EXPECT_EQ(Run([&] { UpdateTopTen(h.door, 10, "Razor", 1); }), 0);
  std::string log = h.dir.Read("PLIGHT.ERR");
  // The write error is logged at kLocWriteTopTen (5300), not at the update's own location.
  EXPECT_NE(log.find(" in Line 5300  ON 12-12-2026"), std::string::npos) << log;

  // No score file and so no bulletin path to show.
  h.dir.Write("PLIGHT.ERR", "");
  // Without a score file OfferTopTen has no bulletin path, and the error is logged at
  // kLocOfferTopTen (5400).
  h.files.Remove("asphalt.BUL");
  EXPECT_EQ(Run([&] { OfferTopTen(h.door, "N"); }), 0);
  EXPECT_NE(h.dir.Read("PLIGHT.ERR").find(" in Line 5400 "), std::string::npos);
}

// The scores for the web follow every rewrite of the bulletins, beside the plain one wherever
// the score file puts it, and list the filled places of the same table.
TEST_F(OfferTest, EveryUpdateRewritesTheScoresForTheWebBesideThePlainBulletin) {
  std::filesystem::create_directory(h.dir / "web");
  // The bulletin path points into the "web" folder, so the JSON goes there and not beside the
  // score file.
  h.dir.Write("asphalt.BUL", "WEB\\TOPTEN.BLT\r\n 900 ,Viper\r\n 20 ,Se\xA4or\r\n" + NoNames(8));
  h.dir.Write("lastwin.dat", "\"Viper               \"\r\n");
  ASSERT_EQ(Run([&] { UpdateTopTen(h.door, 500, "razor", 3); }), -1);
  const std::string expected =
      "{\n  \"schema\": 1,\n  \"game\": \"Asphalt Kings\",\n"
      "  \"written\": \"2026-12-12T14:00:00\",\n  \"players\": 3,\n"
      "  \"lastWinner\": \"Viper\",\n  \"topTen\": [\n"
      "    {\"rank\": 1, \"alias\": \"Viper\", \"points\": 900},\n"
      "    {\"rank\": 2, \"alias\": \"Razor\", \"points\": 500},\n"
      "    {\"rank\": 3, \"alias\": \"Se\xC3\xB1or\", \"points\": 20}\n  ]\n}\n";
  // Razor's 500 lands between 900 and 20, proper-cased, and the alias with a byte above 127 comes
  // out in the JSON as the two bytes shown.
  EXPECT_EQ(h.dir.Read("web/TOPTEN.json"), expected);
  EXPECT_NE(h.dir.Read("web/TOPTEN.BLT").find(" 2. Razor"), std::string::npos);

  // An update that changes no place still rewrites everything, the JSON included.
  h.clock.Advance(60);
  h.dir.Write("lastwin.dat", "\"Razor               \"\r\n");
  // 400 is below Razor's 500, so no place changes, yet the JSON gets the new time, player count
  // and last winner.
  ASSERT_EQ(Run([&] { UpdateTopTen(h.door, 400, "razor", 4); }), -1);
  std::string again = h.dir.Read("web/TOPTEN.json");
  EXPECT_NE(again.find("\"written\": \"2026-12-12T14:01:00\""), std::string::npos) << again;
  EXPECT_NE(again.find("\"players\": 4,\n  \"lastWinner\": \"Razor\""), std::string::npos);
  EXPECT_FALSE(h.dir.Exists("asphalt.json"));
}

// The score file sends the bulletins to a Linux path with a dot in a folder name, as a sysop
// points them at the BBS's text folder. A whole call through the program: both bulletins land
// in that folder, and the call ends without an error.
TEST(TopTenProgram, BulletinsOnALinuxPathLandSideBySide) {
  // Needs the program built beside the test binary.
  const std::string program = testing::ProgramBesideTest("asphalt");
  ASSERT_TRUE(std::filesystem::exists(program)) << program << ": build asphalt_program";
  testing::TempDir dir;
  testing::CopyShippedData(dir.path());
  std::ifstream fixture(testing::SourceDir() + "/dropfiles/testdata/DOOR.SYS", std::ios::binary);
  std::ostringstream drop;
  drop << fixture.rdbuf();
  // The call uses a DOOR.SYS fixture of the source tree, copied into a node folder of the
  // temporary directory.
  const std::string dropPath = dir.Write("node1/DOOR.SYS", drop.str());
  std::filesystem::create_directories(dir / "srv/bbs.d/text");
  const std::string bulletin = dir / "srv/bbs.d/text/topten";
  std::string score = bulletin + "\r\n";
  for (int i = 0; i < 10; ++i) score += "0,NO NAME\r\n";
  dir.Write("asphalt.BUL", score);

  testing::DoorLaunch launch;
  // /STDIO with socket streams lets the scripted caller drive the whole call.
  launch.argv = {program, dropPath, "/STDIO"};
  launch.cwd = dir.path();
  launch.streams = testing::DoorLaunch::Streams::kSocket;
  testing::DoorCall call = testing::StartDoor(launch);
  {
    testing::ScriptedCaller caller(call.caller_fd, false);
    testing::CallOutcome out = testing::PlayCall(caller, {.alias = "Razor"});
    EXPECT_EQ(out.failure, "") << caller.received();
    EXPECT_TRUE(out.quit);
    caller.ReadToEnd(5000);
  }
  // The program must exit 0 within 20 seconds and leave no error log.
  EXPECT_EQ(testing::WaitForDoor(call.pid, 20000), 0);
  EXPECT_FALSE(dir.Exists("PLIGHT.ERR")) << dir.Read("PLIGHT.ERR");

  // Byte for byte what the table of ten empty places gives at the minute the plain bulletin
  // names (its second line).
  const std::string plain = dir.Read("srv/bbs.d/text/topten");
  const size_t at = plain.find("Last updated on ");
  ASSERT_NE(at, std::string::npos) << plain;
  DateTime when{};
  // The expected files are rebuilt at the minute the bulletin itself names, so the test does not
  // depend on when the call ran.
  ASSERT_EQ(std::sscanf(plain.c_str() + at, "Last updated on %d-%d-%d at %d:%d", &when.month,
                        &when.day, &when.year, &when.hour, &when.minute),
            5);
  TopTenTable zeros;
  zeros.BulletinPath = bulletin;
  zeros.Name.fill("NO NAME");
  // The expected files are those of ten empty places with the absolute bulletin path.
  const TopTenFiles expected = FormatTopTen(zeros, "Asphalt Kings", when);
  EXPECT_EQ(plain, expected.plain);
  EXPECT_EQ(dir.Read("srv/bbs.d/text/toptenG"), expected.ansi);
  EXPECT_EQ(dir.Read("asphalt.BUL"), expected.score);
  // Nothing went anywhere else: no folder named after a wrongly split path.
  std::vector<std::string> top;
  for (const auto& e : std::filesystem::directory_iterator(dir / "srv")) {
    top.push_back(e.path().filename().string());
  }
  // Only "bbs.d" may exist under srv; a path split at the wrong dot or separator would leave
  // another folder there.
  EXPECT_EQ(top, std::vector<std::string>{"bbs.d"});
}

TEST_F(OfferTest, AnUpdateWaitsWhileAnotherNodeHoldsTheScoreFile) {
  h.dir.Write("asphalt.BUL", "asphalt.BLT\r\n" + NoNames(10));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The other node: its own update under the score file's lock, slowly.
    int fd = open((h.dir / "asphalt.BUL.lck").c_str(), O_RDWR | O_CREAT, 0666);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    usleep(400 * 1000);
    // Written while the lock is held; the parent has to read this file and not the empty one.
    h.dir.Write("asphalt.BUL", "asphalt.BLT\r\n 900 ,Other\r\n" + NoNames(9));
    // _exit leaves the forked copy without running the test framework's teardown.
    _exit(0);  // the lock goes with the process
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  ASSERT_EQ(Run([&] { UpdateTopTen(h.door, 500, "Razor", 2); }), -1);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Razor under Other shows that the update read the file only after the other node's write.
  std::string written = "asphalt.BLT\r\n 900 ,Other\r\n 500 ,Razor\r\n";
  for (int i = 0; i < 8; ++i) written += " 0 ,NO NAME\r\n";
  EXPECT_EQ(h.dir.Read("asphalt.BUL"), written);
  EXPECT_NE(h.dir.Read("asphalt.BLT").find(" 2. Razor"), std::string::npos);
  EXPECT_NE(h.dir.Read("asphaltG.BLT").find(" 2. Razor"), std::string::npos);
}

TEST_F(OfferTest, UpdatesOnSeveralNodesAtOnceAllLandInTheScoreFileAndBothBulletins) {
  h.dir.Write("asphalt.BUL", "asphalt.BLT\r\n" + NoNames(10));
  constexpr int kNodes = 6;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> nodes;
  for (int n = 1; n <= kNodes; ++n) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      // Each child blocks here until the parent closes the pipe's write end and the read sees end
      // of file.
      char c;
      (void)!read(go[0], &c, 1);  // all start together when the pipe closes
      int code = Run([&] { UpdateTopTen(h.door, 100 * n, "Node" + std::to_string(n), kNodes); });
      // Exit status 0 means UpdateTopTen returned without ending the program.
      _exit(code == -1 ? 0 : 1);
    }
    nodes.push_back(pid);
  }
  close(go[0]);
  // Closing both ends releases all six children at once.
  close(go[1]);
  for (pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string score = h.dir.Read("asphalt.BUL");
  const std::string plain = h.dir.Read("asphalt.BLT");
  const std::string ansi = h.dir.Read("asphaltG.BLT");
  for (int n = 1; n <= kNodes; ++n) {
    const std::string name = "Node" + std::to_string(n);
    // Node n scores 100 × n, so Node6 comes first and Node n ends up in place 7 - n.
    const int place = kNodes + 1 - n;
    // Any update lost to a race would leave its node missing from the score file or a bulletin.
    EXPECT_NE(score.find(" " + std::to_string(100 * n) + " ," + name + "\r\n"),
              std::string::npos) << score;
    EXPECT_NE(plain.find(" " + std::to_string(place) + ". " + name), std::string::npos) << plain;
    EXPECT_NE(ansi.find(" " + std::to_string(place) + ". " + name), std::string::npos);
  }
}

}  // namespace
}  // namespace ak
