/*
 * Drives RunInstaller with a string of typed answers and a temporary directory, then checks four
 * things: the exit status, the error text, the bytes of the written configuration file, and what
 * each screen row shows and in which colour. Install builds a stream-mode FieldInput, runs the
 * installer and returns all three outputs at once. The captured output is replayed into a
 * VirtualScreen so rows can be compared as a terminal would leave them. Each test has its own
 * TempDir, so files never carry over between cases.
 */
#include "tools/asphset/installer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/console.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using testing::TempDir;

// The file nine Enters produce: four empty text answers, then the five limit defaults 20, 3, 3, 3,
// 3, each line ending in CR LF.
const std::string kAllDefaults = "\r\n\r\n\r\n\r\n20\r\n3\r\n3\r\n3\r\n3\r\n";

struct Installed {
  int status;
  std::string screen;
  std::string err;
};

Installed Install(const TempDir& dir, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  // FieldInput writes to the same `out` the installer draws on, so the captured screen interleaves
  // prompts and echoed answers in the order a terminal would get them.
  FieldInput field(in, out, FieldInput::Mode::kStream);
  Files files(dir.path());
  int status = RunInstaller(field, out, err, files);
  return {status, out.str(), err.str()};
}

std::string Trimmed(const VirtualScreen& s, int row) {
  std::string t = s.RowText(row);
  // A row that is all blanks gives npos, and npos + 1 wraps to 0, so the result is the empty
  // string.
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST(InstallerTest, EnterEverywhereWritesDefaultsAndDrawsTheScreen) {
  TempDir dir;
  // One newline per question, nine in all.
  Installed r = Install(dir, "\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.Read("asphalt.cfg"), kAllDefaults);

  // What the sysop sees for a limit question answered with Enter: the prompt in light blue,
  // ":" and the echoed Enter in light cyan, then the default just after the ":".
  EXPECT_NE(r.screen.find("\x1b[0;1;34m\x1b[13;1HEnter Number of Robberies Per Day(" +
                          std::string(37, ' ') + ")\x1b[K\x1b[0;1;36m\x1b[14;1H:\x1b[K\r\n"
                          "\x1b[14;2H3"),
            std::string::npos);

  // Replaying the escape sequences leaves each row in its last state, so text later drawn over is
  // gone.
  VirtualScreen s;
  s.Write(r.screen);
  const std::string rows[23] = {
      "Asphalt Kings Install Program:",
      "",
      "Enter FULL Path to your Door.sys File..including \\door.sys after it",
      ":",
      "Enter BBS Name",
      ":",
      "Enter Sysop's First Name",
      ":",
      "Enter Sysop's Last Name",
      ":",
      "Enter Number of Punk Fights Per Day(                                      )",
      ":20",
      "Enter Number of Robberies Per Day(                                     )",
      ":3",
      "Enter Number of Boss Visits Per Day(                                     )",
      ":3",
      "Enter Number of Blackjack Hands Per Day(                                     )",
      ":3",
      "Enter Number of Talks with Vinny Per Day(                                     )",
      ":3",
      "Thank you!  Information has been saved to asphalt.cfg!",
      "Be sure to read " + std::string(kSysopGuidePath) + " for instructions!",
      "",
  };
  // Screen rows count from 1, so row r is compared with rows[r - 1].
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(Trimmed(s, row), rows[row - 1]) << "row " << row;
  // The guide where `make install` puts it, on one row.
  EXPECT_TRUE(std::string(kSysopGuidePath).ends_with("/share/doc/asphalt/sysop.md"));
  // The guide line must fit on one 80-column row.
  EXPECT_LT(rows[21].size(), 80u);
  // Prompt rows are 0x09 and answer rows 0x0B, matching the light blue and light cyan sequences
  // above. Column 75 of row 11 is the closing parenthesis of the fights prompt, and column 3 of
  // row 12 is the last digit of the default "20".
  EXPECT_EQ(s.At(1, 1).attr, 0x09);
  EXPECT_EQ(s.At(11, 75).attr, 0x09);
  EXPECT_EQ(s.At(12, 1).attr, 0x0B);
  EXPECT_EQ(s.At(12, 3).attr, 0x0B);
  EXPECT_EQ(s.At(22, 1).attr, 0x09);
  EXPECT_EQ(s.attr(), 0x07);  // colours put back for the shell
}

TEST(InstallerTest, AnswersAreTrimmedAndKeptAsEntered) {
  TempDir dir;
  // Spaces around every answer, the top of the range 32767, and "007", whose leading zeros the
  // file keeps.
  Installed r = Install(dir,
                        "  C:\\BBS\\NODE1\\DOOR.SYS \n The Pit \n Joe \nSmith\n"
                        "25\n 5 \n0\n32767\n 007 \n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("asphalt.cfg"),
            "C:\\BBS\\NODE1\\DOOR.SYS\r\nThe Pit\r\nJoe\r\nSmith\r\n25\r\n5\r\n0\r\n32767\r\n007\r\n");
  VirtualScreen s;
  s.Write(r.screen);
  // Row 14 is the robberies answer row; it keeps the leading space the sysop typed.
  EXPECT_EQ(Trimmed(s, 14), ": 5");  // the answer as typed; no default over it
}

TEST(InstallerTest, ALimitIsAskedAgainUntilItIsAWholeNumberTheGameCanCount) {
  TempDir dir;
  // Fights: refused four times; robberies: once; Boss visits: a comma, then Enter.
  Installed r = Install(dir,
                        "\n\n\n\nabc\n99999\n-2\n3.7\n32767\n 32768 \n4\n1,5\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  // Fights refuses abc, 99999, -2 and 3.7, then takes 32767. Robberies refuses " 32768 ", then
  // takes 4. Boss visits refuses "1,5", then Enter gives the default 3, and the last two Enters
  // give 3 each.
  EXPECT_EQ(dir.Read("asphalt.cfg"), "\r\n\r\n\r\n\r\n32767\r\n4\r\n3\r\n3\r\n3\r\n");
  const std::string reason = "Enter a whole number from 0 to 32767, or nothing for the default";
  // The reason shows on the row below and the answer row is asked again, cleared.
  EXPECT_NE(r.screen.find("99999\r\n" + reason + "\r\n\x1b[0;1;36m\x1b[12;1H:\x1b[K"),
            std::string::npos);
  EXPECT_NE(r.screen.find(" 32768 \r\n" + reason + "\r\n\x1b[0;1;36m\x1b[14;1H:\x1b[K"),
            std::string::npos);
  // A comma gets "Redo from start" instead of the range reason, so the range reason is counted
  // only five times below: four for fights and one for robberies.
  EXPECT_NE(r.screen.find("1,5\r\nRedo from start\r\n\x1b[0;1;36m\x1b[16;1H:\x1b[K"),
            std::string::npos);
  size_t refusals = 0;
  for (size_t at = r.screen.find(reason); at != std::string::npos;
       at = r.screen.find(reason, at + 1)) {
    ++refusals;
  }
  EXPECT_EQ(refusals, 5u);
  VirtualScreen s;
  s.Write(r.screen);
  // Only the accepted answer is left on the answer row.
  EXPECT_EQ(Trimmed(s, 12), ":32767");
  // The reason written on row 13 is gone once the robberies prompt is drawn over it.
  EXPECT_EQ(Trimmed(s, 13), "Enter Number of Robberies Per Day(" + std::string(37, ' ') + ")");
  EXPECT_EQ(Trimmed(s, 16), ":3");
}

TEST(InstallerTest, ACommaIsRefusedUntilQuoted) {
  TempDir dir;
  // An Enter for the door path, then two BBS names refused for their commas, then the quoted one,
  // then seven Enters for the remaining questions.
  Installed r = Install(dir, "\nThe Pit, West\nThe Pit West, again\n\"The Pit, West\"\n\n\n\n\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  // The quotes are not stored in the file.
  EXPECT_EQ(dir.Read("asphalt.cfg"),
            "\r\nThe Pit, West\r\n\r\n\r\n20\r\n3\r\n3\r\n3\r\n3\r\n");
  // Each refusal shows on the row below and the answer row is asked again, cleared.
  const std::string again = "The Pit, West\r\nRedo from start\r\n\x1b[0;1;36m\x1b[6;1H:\x1b[K";
  EXPECT_NE(r.screen.find(again), std::string::npos);
  VirtualScreen s;
  s.Write(r.screen);
  // The screen still shows the quotes as typed.
  EXPECT_EQ(Trimmed(s, 6), ":\"The Pit, West\"");
  EXPECT_EQ(Trimmed(s, 7), "Enter Sysop's First Name");  // the message is gone again
}

TEST(InstallerTest, ASecondRunReplacesTheFileWhateverItsLetterCase) {
  TempDir dir;
  // The old content is far longer than the new, so an exact match below proves the whole file was
  // replaced and not just overwritten at its start.
  dir.Write("ASPHALT.CFG", std::string(2000, 'x') + "\r\nold\r\n");
  Installed r = Install(dir, "\n\n\n\n7\n\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("ASPHALT.CFG"), "\r\n\r\n\r\n\r\n7\r\n3\r\n3\r\n3\r\n3\r\n");
  // The existing file is found regardless of letter case and written under its own name.
  EXPECT_FALSE(dir.Exists("asphalt.cfg"));  // the existing spelling was kept
}

TEST(InstallerTest, InputEndingEarlyWritesNothing) {
  TempDir dir;
  dir.Write("asphalt.cfg", "kept\r\n");
  Installed r = Install(dir, "a\nb\nc\nd\n1\n2\n3\n4\n");  // eight answers of nine
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "asphset: the input ended before the last question was answered; asphalt.cfg was "
            "not written\n");
  // An incomplete run leaves the earlier file byte for byte.
  EXPECT_EQ(dir.Read("asphalt.cfg"), "kept\r\n");
  EXPECT_EQ(r.screen.find("Thank you!"), std::string::npos);
}

TEST(InstallerTest, AFileThatCannotBeWrittenStopsWithTheReason) {
  TempDir dir;
  // Writing inside it makes "asphalt.cfg" a directory, which cannot be opened as a file.
  dir.Write("asphalt.cfg/keep", "");  // a directory where the file should go
  Installed r = Install(dir, "\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(r.status, 1);
  // rfind at position 0 returning 0 means the message starts with this text.
  EXPECT_EQ(r.err.rfind("asphset: cannot write ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("asphalt.cfg: "), std::string::npos) << r.err;
  EXPECT_EQ(r.screen.find("Thank you!"), std::string::npos);
}

}  // namespace
}  // namespace ak
