// The installer as the sysop runs it: a program reading a pipe or a terminal.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "tools/asphset/installer.h"

namespace ak {
namespace {

using testing::ChildResult;
using testing::TempDir;

// The built asphset program, expected beside this test's own executable.
std::string Program() { return testing::ProgramBesideTest("asphset"); }

std::string Trimmed(const VirtualScreen& s, int row) {
  std::string t = s.RowText(row);
  // Drops trailing spaces; an all-blank row gives "" because npos + 1 wraps to 0.
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

class AsphsetProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat st;
    // Stops each test at once with a message naming the target to build.
    ASSERT_EQ(stat(Program().c_str(), &st), 0)
        << Program() << " is missing: build the asphset_program target";
  }
};

TEST_F(AsphsetProgramTest, ThroughAPipeTheScriptedAnswersAreWritten) {
  TempDir dir;
  // Nine lines: four empty text answers, an empty first limit, " 5 " for robberies and three more
  // empties. The file shows bare CRLFs, the defaults 20 and 3, and the 5 without its spaces.
  const std::string input = "\n\n\n\n\n 5 \n\n\n\n";
  ChildResult r = testing::RunWithPipes(Program(), dir.path(), input);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.Read("asphalt.cfg"), "\r\n\r\n\r\n\r\n20\r\n5\r\n3\r\n3\r\n3\r\n");

  // The same screen as the installer gives for these lines.
  std::istringstream in(input);
  std::ostringstream out, err;
  FieldInput field(in, out, FieldInput::Mode::kStream);
  TempDir other;
  Files files(other.path());
  RunInstaller(field, out, err, files);
  EXPECT_EQ(r.out, out.str());
}

TEST_F(AsphsetProgramTest, ThroughAPipeAnEarlyEndWritesNothing) {
  TempDir dir;
  // The input ends after two answers: exit 1, a message naming the unwritten file, and no file.
  ChildResult r = testing::RunWithPipes(Program(), dir.path(), "x\ny\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.err.find("asphalt.cfg was not written"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.Exists("asphalt.cfg"));
}

TEST_F(AsphsetProgramTest, AFileThatCannotBeReplacedStaysWholeAndTheRunFails) {
  TempDir dir;
  dir.Write("asphalt.cfg", "old\r\n");
  // A read-only directory keeps the existing file from being replaced.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  testing::ChildOptions options;
  // Runs unprivileged so the directory's permission bits apply; a superuser would pass them.
  options.unprivileged = true;
  ChildResult r = testing::RunWithPipes(Program(), dir.path(), "\n\n\n\n\n\n\n\n\n", options);
  // Write access comes back before any check, so TempDir can still remove the directory.
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "asphset: cannot write asphalt.cfg: Permission denied\n");
  EXPECT_EQ(dir.Read("asphalt.cfg"), "old\r\n");
  EXPECT_EQ(r.out.find("Thank you!"), std::string::npos);
}

TEST_F(AsphsetProgramTest, OnATerminalAnswersAreEditedAndShownInTheirColours) {
  TempDir dir;
  const std::string keys =
      "C:\\BBS\\DOOR.SYX\x7fS\r"     // Backspace mends a typo
      "The Pit, West\r"              // refused ...
      "\"The Pit, West\"\r"          // ... until quoted
      "  Joe\r"
      "Smith\r"
      "\r"
      " 5 \r"
      "\r\r\r";
  // RunOnPty gives the program a pseudo-terminal, so it takes its terminal path with line editing.
  ChildResult r = testing::RunOnPty(Program(), dir.path(), keys);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  // The terminal must be back in line mode once the program exits.
  EXPECT_TRUE(r.pty_line_mode_after);
  EXPECT_EQ(dir.Read("asphalt.cfg"),
            "C:\\BBS\\DOOR.SYS\r\nThe Pit, West\r\nJoe\r\nSmith\r\n20\r\n5\r\n3\r\n3\r\n3\r\n");

  VirtualScreen s;
  // The captured output is replayed into a VirtualScreen so rows and colours can be checked as the
  // sysop would see them.
  s.Write(r.out);
  EXPECT_EQ(Trimmed(s, 1), "Asphalt Kings Install Program:");
  // Prompts sit on odd rows with the answer on the row below; row 4 shows the path after Backspace
  // mended it.
  EXPECT_EQ(Trimmed(s, 4), ":C:\\BBS\\DOOR.SYS");
  EXPECT_EQ(Trimmed(s, 6), ":\"The Pit, West\"");
  EXPECT_EQ(Trimmed(s, 7), "Enter Sysop's First Name");
  EXPECT_EQ(Trimmed(s, 8), ":  Joe");
  EXPECT_EQ(Trimmed(s, 12), ":20");
  // The echo keeps the typed spaces even though asphalt.cfg holds 5 alone.
  EXPECT_EQ(Trimmed(s, 14), ": 5");
  EXPECT_EQ(Trimmed(s, 20), ":3");
  EXPECT_EQ(Trimmed(s, 21), "Thank you!  Information has been saved to asphalt.cfg!");
  EXPECT_EQ(Trimmed(s, 22), "Be sure to read " + std::string(kSysopGuidePath) + " for instructions!");
  // 0x09 and 0x0B are the installer's prompt colour 9 and answer colour 11.
  EXPECT_EQ(s.At(5, 1).attr, 0x09);   // prompt
  EXPECT_EQ(s.At(6, 1).attr, 0x0B);   // ":"
  EXPECT_EQ(s.At(6, 5).attr, 0x0B);   // typed answer
  // The default 20 is drawn at column 2, right after the ':' on row 12, in the answer colour.
  EXPECT_EQ(s.At(12, 2).attr, 0x0B);  // default
  EXPECT_EQ(s.At(21, 1).attr, 0x09);
  EXPECT_NE(r.out.find("Redo from start"), std::string::npos);
}

TEST_F(AsphsetProgramTest, OnATerminalCtrlDStopsWithoutWriting) {
  TempDir dir;
  // Ctrl-D after two answers ends the input.
  ChildResult r = testing::RunOnPty(Program(), dir.path(), "a\rb\r\x04");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.pty_line_mode_after);
  EXPECT_NE(r.out.find("asphalt.cfg was not written"), std::string::npos) << r.out;
  EXPECT_FALSE(dir.Exists("asphalt.cfg"));
}

TEST_F(AsphsetProgramTest, CtrlCGivesTheTerminalBackAsItWas) {
  TempDir dir;
  ChildResult r = testing::RunOnPty(Program(), dir.path(), "abc\x03");
  // 128 + SIGINT means the interrupt ended the program.
  EXPECT_EQ(r.exit_status, 128 + SIGINT);
  EXPECT_TRUE(r.pty_line_mode_after);
  // Colours reset too: the output ends in a reset and a line end.
  size_t reset = r.out.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  // Only CR and LF may follow the last colour reset.
  EXPECT_EQ(r.out.find_first_not_of("\r\n", reset + 4), std::string::npos) << r.out;
  EXPECT_FALSE(dir.Exists("asphalt.cfg"));
}

// What the sysop does on a new installation: asphset with the answers a script types, then a
// caller signs up with the file it wrote (the door on standard input and output, the drop
// file named on the command line, as the guide allows when line 1 is left empty).
TEST_F(AsphsetProgramTest, TheFileItWritesIsOneTheGamePlaysWith) {
  const std::string asphalt = testing::ProgramBesideTest("asphalt");
  struct stat st;
  ASSERT_EQ(stat(asphalt.c_str(), &st), 0) << asphalt << " is missing: build asphalt_program";
  std::ifstream drop_in(testing::SourceDir() + "/dropfiles/testdata/DOOR.SYS", std::ios::binary);
  // The sample drop file, read whole as bytes.
  const std::string door_sys{std::istreambuf_iterator<char>(drop_in), {}};
  ASSERT_FALSE(door_sys.empty());

  const struct {
    const char* why;
    std::string answers;
    std::string cfg;
    std::string limits;  // FightsLeft, RobberiesLeft, BossVisitsLeft, hands, talks (LE)
  } cases[] = {
      {"Enter at every question", "\n\n\n\n\n\n\n\n\n",
       "\r\n\r\n\r\n\r\n20\r\n3\r\n3\r\n3\r\n3\r\n", std::string("\x14\0\3\0\3\0\3\0\3\0", 10)},
      {"a quoted BBS name with a comma; a limit too large, then one that fits",
       "\n\"The Pit, Inc\"\nJoe\nSmith\n99999\n25\n5\n0\n1\n\n",
       "\r\nThe Pit, Inc\r\nJoe\r\nSmith\r\n25\r\n5\r\n0\r\n1\r\n3\r\n",
       std::string("\x19\0\5\0\0\0\1\0\3\0", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    // Each case starts from fresh shipped data, with the drop file at node1/door.sys.
    testing::CopyShippedData(dir.path());
    const std::string drop = dir.Write("node1/door.sys", door_sys);

    // In the second case 99999 is outside the 16-bit range and is asked again, and 25 answers it;
    // that is why its answers have ten lines.
    ChildResult set = testing::RunWithPipes(Program(), dir.path(), c.answers);
    ASSERT_EQ(set.exit_status, 0) << set.out << set.err;
    ASSERT_EQ(dir.Read("asphalt.cfg"), c.cfg);

    testing::ChildOptions options;
    options.args = {drop, "/STDIO"};
    options.timeout_ms = 20000;
    // Each step waits for its text and then types the reply; the first step answers the
    // cursor-position probe.
    std::vector<testing::DialogStep> steps = {
        {"\x1b[6n", "\x1b[12;1R"},  // the terminal answers the ANSI probe
        {"to Continue", "\r"},
        {"Would you like to play?", "y"},
        {"Which Alias would you like to use? ", "Razor\r"},
        {"is the Alias you want to use?", "Y"},
    };
    // Five screens end in "to Continue"; then q quits the menu and n declines the top ten.
    for (int i = 0; i < 5; ++i) steps.push_back({"to Continue", "\r"});
    steps.push_back({"hoice:", "q"});
    steps.push_back({"Would you like to see the Top Ten List?", "n"});
    ChildResult call = testing::RunDialog(asphalt, dir.path(), steps, options);
    EXPECT_EQ(call.exit_status, 0);
    EXPECT_EQ(call.waiting_for, "") << call.out;
    // A PLIGHT.ERR file would mean the game failed; its content is printed if it exists.
    EXPECT_FALSE(dir.Exists("PLIGHT.ERR")) << dir.Read("PLIGHT.ERR");

    const std::string rec = dir.Exists("player.dat") ? dir.Read("player.dat") : "";
    // One 150-byte player record means Razor signed up and was saved.
    ASSERT_EQ(rec.size(), 150u) << "Razor signed up and was saved";
    EXPECT_EQ(rec.substr(0, 30), "JOHN DOE" + std::string(22, ' '));
    EXPECT_EQ(rec.substr(30, 20), "Razor" + std::string(15, ' '));
    // Each daily limit is a 16-bit field, low byte first: fights at 72, robberies at 80, boss
    // visits at 52, and hands then talks at 146 and 148.
    const std::string limits = rec.substr(72, 2) + rec.substr(80, 2) + rec.substr(52, 2) +
                               rec.substr(146, 4);
    EXPECT_EQ(limits, c.limits);
  }
}

}  // namespace
}  // namespace ak
