// Start-up and shutdown on the fake platform: the command line, the configuration file, each
// drop-file format, the goodbye a caller receives, the drop file written back, the error log
// and every configuration error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "kit/door_harness.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace ak {
namespace {

using testing::DoorHarness;

// Reads in binary mode, so the CR LF line ends reach the readers unchanged. A missing fixture
// fails the test, and the function then returns an empty string.
std::string Fixture(const std::string& name) {
  std::ifstream in(testing::SourceDir() + "/dropfiles/testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "fixture " << name;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Raises only ASCII a-z. The tests use it to predict the upper-cased paths the door records from
// the tail.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Whole files and the caller's output are split with this. Index 18 of a DOOR.SYS is the time-left
// line the goodbye tests read.
std::vector<std::string> LinesOf(const std::string& text) { return SplitLines(text, 1000); }

// These are the environment variables start-up reads: the IRQ, the path placeholders, the node
// numbers, the PCBOARD.DAT location and the serial device. They are unset before and after each
// test, so values from the host or from another test cannot leak in.
const char* const kEnvironment[] = {"IRQ", "PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "PCBDAT",
                                    "ASPHALT_DEVICE"};

// "ERROR!" in big '#' letters from row 8, column 20, blinking bright white on red.
void ExpectBigError(const VirtualScreen& v) {
  // Each '#' cell must lie in rows 8-15 from column 20 and carry PackAttribute(31, 4). More than
  // 40 such cells show the big letters were drawn.
  int inked = 0;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if (v.At(r, c).ch != '#') continue;
      ++inked;
      EXPECT_TRUE(r >= 8 && r <= 15 && c >= 20) << r << "," << c;
      EXPECT_EQ(v.At(r, c).attr, PackAttribute(31, 4));
    }
  EXPECT_GT(inked, 40);
}

class DoorStartTest : public ::testing::Test {
 protected:
  // The fake transport is the caller's port, and ProgramName and ProgramVersion are set, so each
  // test starts from the same caller record.
  DoorStartTest() {
    for (const char* name : kEnvironment) unsetenv(name);
    h.platform.transport = &h.transport;
    cs().ProgramName = "Asphalt Kings";
    cs().ProgramVersion = " v1.2";
  }
  ~DoorStartTest() override {
    for (const char* name : kEnvironment) unsetenv(name);
  }

  CallerState& cs() { return h.door.cs(); }
  VirtualScreen& local() { return h.console.screen(); }

  // Writes the door's configuration file (lines joined with CR LF) and returns the command
  // tail naming it, in lower case: the door upper-cases the tail before it opens the file.
  std::string Config(const std::vector<std::string>& lines, const std::string& switches = "") {
    // Each line, the last one too, is ended with CR LF.
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    dir().Write("door.cfg", text);
    // Switches follow one blank. With none, the tail is the path alone.
    return dir() / "door.cfg" + (switches.empty() ? "" : " " + switches);
  }
  // A configuration for the drop file `name` in the BBS directory.
  std::string ConfigFor(const std::string& name, const std::string& switches = "") {
    return Config({dir() / name, "  Asphalt Jungle  ", " Sam ", "Sysop "}, switches);
  }

  // Runs `f`; the exit code when it ended the program, -1 when it returned.
  int Run(const std::function<void()>& f) {
    // Same contract as ExitCode: -1 means `f` returned instead of ending the program.
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.code();
    }
    return -1;
  }

  const testing::TempDir& dir() { return h.dir; }
  // Fails if an error log exists under either letter case. With an empty list, it checks only that
  // nothing was logged.
  bool DirHoldsOnly(const std::vector<std::string>& names) {
    for (const char* n : {"PLIGHT.ERR", "plight.err"})
      if (dir().Exists(n)) return false;
    for (const std::string& n : names)
      if (!dir().Exists(n)) return false;
    return true;
  }

  DoorHarness h;
};

// ---- local runs ----

TEST_F(DoorStartTest, LocalRunSetsTheSysopUpAndLeavesWithoutWritingAnything) {
  // 9:05:30 gives LogonMinute 9*60+5 = 545, LogonTime "09:05" and LastKeySecond 32730.
  h.clock.Set({2026, 3, 7, 9, 5, 30});
  // Leading blanks and lower case still make a LOCAL run, and CommandLine keeps the tail trimmed
  // and upper-cased.
  ASSERT_EQ(Run([&] { h.door.OpenDoor("  local"); }), -1);
  const CallerState& c = cs();
  EXPECT_EQ(c.UserName, "SysOp");
  EXPECT_EQ(c.FirstName, "SysOp");
  EXPECT_EQ(c.TimeLeftAtEntry, 999);
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.BbsName, "Local");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(c.LocalMode, 1);
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.LocalDisplay, -1);
  EXPECT_EQ(c.LogonTime, "09:05");
  EXPECT_EQ(c.LogonMinute, 545);
  EXPECT_EQ(c.LastCallDate, "030726");
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(c.PortSpeed, "LOCAL");
  EXPECT_EQ(c.AnsiMode, -1);
  EXPECT_EQ(c.ColorMode, -1);
  EXPECT_EQ(c.DropFileType, 0);
  EXPECT_EQ(c.CommandLine, "LOCAL");
  EXPECT_EQ(c.CrLf, "\r\n");
  EXPECT_EQ(c.Esc, "\x1b");
  EXPECT_EQ(c.SpaceChar, " ");
  EXPECT_EQ(c.DoorStartMinute, 545);
  EXPECT_EQ(c.LastKeySecond, 9 * 3600 + 5 * 60 + 30);
  EXPECT_EQ(c.DoorOpen, 1);
  EXPECT_EQ(c.CarrierLost, 0);
  EXPECT_EQ(c.TimeLeft, 999) << "the status line brought the time up to date";
  EXPECT_FALSE(h.transport.IsOpen()) << "no port in a local run";
  // The status line on row 24 shows the sysop's name.
  EXPECT_NE(local().RowText(24).find("SysOp"), std::string::npos);

  // A local run with exit mode Y sends nothing, writes no drop file and logs nothing.
  EXPECT_EQ(Run([&] { h.door.ExitDoor("Y"); }), 0);
  EXPECT_EQ(h.Sent(), "");
  EXPECT_TRUE(DirHoldsOnly({}));
  // The row above the cursor holds the farewell text, and the row above that is blank.
  int row = local().row() - 1;
  EXPECT_EQ(local().RowText(row).substr(0, 20), "Returning you to DOS");
  EXPECT_EQ(local().RowText(row - 1).find_first_not_of(' '), std::string::npos);
}

TEST_F(DoorStartTest, PendingErrorIsLoggedOnceAtExitAndACleanRunLogsNothing) {
  for (int pending : {0, 53}) {
    // A fresh harness for each round, so the first round's log cannot show up in the second.
    DoorHarness run;
    run.clock.Set({1995, 12, 10, 18, 2, 12});
    ASSERT_EQ(Run([&] { run.door.OpenDoor("LOCAL"); }), -1);
    run.door.PendingErrorNumber = pending;
    EXPECT_EQ(Run([&] { run.door.ExitDoor("N"); }), 0);
    EXPECT_EQ(run.dir.Read("PLIGHT.ERR"),
              pending == 0 ? "" : "Porchlight: ERROR #  53  AT LINE  0  ON 12-10-1995 AT 18:02:12\r\n");
  }
}

// ---- the command line ----

TEST_F(DoorStartTest, SwitchesAreReadFromTheWholeTail) {
  struct Case {
    const char* tail;
    const char* irq_env;
    int16_t irq;
    int16_t fossil;
  };
  // /FD sets UseFossil, and /n sets IrqNumber. /%IRQ% and *%IRQ% take the number from the
  // environment, and the tail is searched in any letter case. LOCAL anywhere in the tail makes the
  // run local.
  const Case cases[] = {
      {"LOCAL", nullptr, 0, 0},
      {"C:\\BBS\\ASPHALT.CFG /FD LOCAL", nullptr, 0, 1},
      {"C:\\BBS\\ASPHALT.CFG /5 LOCAL", nullptr, 5, 0},
      {"c:\\bbs\\asphalt.cfg /12 local", nullptr, 12, 0},
      {"C:\\BBS\\ASPHALT.CFG /%IRQ% LOCAL", "7", 7, 0},
      {"C:\\BBS\\ASPHALT.CFG *%IRQ% LOCAL", "3", 3, 0},
      {"C:\\BBS\\ASPHALT.CFG %IRQ% LOCAL", "3", 0, 0},  // no "/" or "*": no IRQ parsing
      {"12CFG *5 LOCAL", nullptr, 12, 0},  // "*" without "/" reads the first two characters
      {"LOCAL /STDIO", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    DoorHarness run;
    // The IRQ is set only for the cases that use it, and unset after each one, so the next case
    // sees none.
    if (c.irq_env != nullptr) setenv("IRQ", c.irq_env, 1);
    EXPECT_EQ(Run([&] { run.door.OpenDoor(c.tail); }), -1) << c.tail;
    EXPECT_EQ(run.door.cs().IrqNumber, c.irq) << c.tail;
    EXPECT_EQ(run.door.cs().UseFossil, c.fossil) << c.tail;
    EXPECT_EQ(run.door.cs().LocalMode, 1) << c.tail;
    unsetenv("IRQ");
  }
}

TEST_F(DoorStartTest, LocalAsADirectoryNameIsNotTheSwitch) {
  // /usr/local is where Linux systems keep their software: that path is not a local run.
  std::string tail = "/usr/local/share/asphalt/door.cfg";
  // LOCAL counts only as a word of its own. Here start-up goes on to look for the configuration
  // file and fails with error 53.
  EXPECT_EQ(Run([&] { h.door.OpenDoor(tail); }), kExitCannotServe);
  EXPECT_NE(cs().BbsName, "Local");
  EXPECT_NE(h.dir.Read("PLIGHT.ERR").find("ERROR #  53 "), std::string::npos)
      << "the configuration file was looked for";
}

// ---- configuration errors ----

TEST_F(DoorStartTest, NoConfigurationFileNamed) {
  // An empty tail and an all-blank tail both count as naming no configuration.
  for (const char* tail : {"", "    "}) {
    DoorHarness run;
    run.platform.transport = &run.transport;
    double before = run.clock.Monotonic();
    EXPECT_EQ(Run([&] { run.door.OpenDoor(tail); }), kExitCannotServe);
    VirtualScreen& v = run.console.screen();
    // The message starts at column 20 (index 19) of row 20 and is 41 characters long.
    EXPECT_EQ(v.RowText(20).substr(19, 41), "No Configuration file has been specified!");
    EXPECT_EQ(v.bells(), 1);
    ExpectBigError(v);
    // The error page holds the screen for exactly 3 seconds of the fake clock.
    EXPECT_DOUBLE_EQ(run.clock.Monotonic() - before, 3.0);
    // Start-up ends before any port opens, so the caller receives nothing.
    EXPECT_EQ(run.Sent(), "");
    EXPECT_FALSE(run.transport.IsOpen());
    const std::string why = "No Configuration file has been specified!";
    // StartupLogLine is the log form of a start-up failure, stamped with the clock's current time.
    EXPECT_EQ(run.dir.Read("PLIGHT.ERR"), StartupLogLine(why, run.clock.Now()));
    EXPECT_EQ(run.console.notices(), std::vector<std::string>{why});
  }
}

// EXITINFO.BBS is not one of the names the message lists, so no reader takes it.
TEST_F(DoorStartTest, DropFileOfNoKnownFormat) {
  dir().Write("EXITINFO.BBS", "x\r\n");
  double before = h.clock.Monotonic();
  EXPECT_EQ(Run([&] { h.door.OpenDoor(ConfigFor("EXITINFO.BBS")); }), kExitCannotServe);
  // The message fills the three rows above the cursor, with an empty row before it.
  int row = local().row();
  EXPECT_EQ(local().RowText(row - 4).find_first_not_of(' '), std::string::npos);
  auto trimmed = [&](int r) {
    std::string t = local().RowText(r);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(trimmed(row - 3),
            "Configuration error!  You must specify the path to one of the following:");
  EXPECT_EQ(trimmed(row - 2), "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(trimmed(row - 1), "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS");
  EXPECT_EQ(local().bells(), 1);
  EXPECT_DOUBLE_EQ(h.clock.Monotonic() - before, 3.0);
  // The file the door could not read is left as it was.
  EXPECT_EQ(dir().Read("EXITINFO.BBS"), "x\r\n");
  EXPECT_FALSE(h.transport.IsOpen());
  // The log names the path upper-cased, as the door raised it from the tail.
  const std::string why = "Configuration error! " + UpperAscii(dir() / "EXITINFO.BBS") +
                          ": not a drop file this door reads";
  EXPECT_EQ(dir().Read("PLIGHT.ERR"), StartupLogLine(why, h.clock.Now()));
  EXPECT_EQ(h.console.notices(), std::vector<std::string>{why});
}

// A missing configuration ends with 53; one with fewer than four lines, even an empty one, ends
// with 62. The reason appears in brackets in the log, on rows 22-23 of the local screen, and in
// exactly one notice.
TEST_F(DoorStartTest, MissingOrShortConfigurationFileIsARunTimeError) {
  struct Case {
    bool write;
    std::string text;
    const char* logged;
    const char* why;
  };
  const Case cases[] = {
      {false, "", "Porchlight: ERROR #  53  in Line 0 ", ": file not found"},
      {true, "C:\\BBS\\DOOR.SYS\r\nBBS\r\nSam\r\n", "Porchlight: ERROR #  62  in Line 0 ",
       ": fewer than four lines"},
      {true, "", "Porchlight: ERROR #  62  in Line 0 ", ": fewer than four lines"},
  };
  for (const Case& c : cases) {
    DoorHarness run;
    if (c.write) run.dir.Write("door.cfg", c.text);
    EXPECT_EQ(Run([&] { run.door.OpenDoor(run.dir / "door.cfg"); }), kExitCannotServe);
    const std::string log = run.dir.Read("PLIGHT.ERR");
    EXPECT_EQ(log.rfind(c.logged, 0), 0u) << log;
    const std::string why = run.dir / "door.cfg" + c.why;
    EXPECT_NE(log.find(" (" + why + ")\r\n"), std::string::npos) << log;
    // "Aborting" appears on row 20.
    EXPECT_NE(run.console.screen().RowText(20).find("Aborting"), std::string::npos);
    EXPECT_NE((run.console.screen().RowText(22) + run.console.screen().RowText(23)).find(why),
              std::string::npos);
    ASSERT_EQ(run.console.notices().size(), 1u);
    EXPECT_NE(run.console.notices()[0].find(why), std::string::npos);
  }
}

TEST_F(DoorStartTest, MissingDropFileEndsThroughTheReadersFailure) {
  // The configuration is good, but DOOR.SYS is absent, so the DOOR.SYS reader's own failure ends
  // start-up.
  EXPECT_EQ(Run([&] { h.door.OpenDoor(ConfigFor("DOOR.SYS")); }), kExitCannotServe);
  EXPECT_NE(dir().Read("PLIGHT.ERR").find("ERROR #  53 "), std::string::npos);
  const std::string why = UpperAscii(dir() / "DOOR.SYS") + ": file not found";
  EXPECT_NE(dir().Read("PLIGHT.ERR").find(" (" + why + ")"), std::string::npos);
  // The notice carries the number and line the reader reported, together with the same reason.
  EXPECT_EQ(h.console.notices(),
            std::vector<std::string>{"File not found (error 53, line 30): " + why});
  EXPECT_FALSE(h.transport.IsOpen());
}

// ---- configuration lines and placeholders ----

TEST_F(DoorStartTest, ConfigurationLinesAndPlaceholders) {
  setenv("PCBDRIVE", "C:", 1);
  setenv("PCBDIR", "\\pcb\\", 1);
  setenv("PCBNODE", "3", 1);
  setenv("WCNODEID", "7", 1);
  struct Case {
    std::string line1;
    std::string path;
  };
  const Case cases[] = {
      {"%PCBDRIVE%%PCBDIR%PCBOARD.SYS", "C:\\pcb\\PCBOARD.SYS"},
      {"%pcbdir%x%PCBDIR%door.sys", "\\pcb\\X%PCBDIR%DOOR.SYS"},  // upper-cased first
      {" c:\\node%PCBNODE%\\n%WCNODEID%\\callinfo.bbs ", "C:\\NODE3\\N7\\CALLINFO.BBS"},
      {"C:\\%UNSET%\\DORINFO1.DEF", "C:\\%UNSET%\\DORINFO1.DEF"},
  };
  for (const Case& c : cases) {
    DoorHarness run;
    run.dir.Write("door.cfg", c.line1 + "\r\n  The Night Board \r\n  Sam\r\n Sysop  \r\n");
    // (The drop files are not there: only the path built matters here.)
    EXPECT_EQ(Run([&] { run.door.OpenDoor(run.dir / "door.cfg"); }), kExitCannotServe) << c.line1;
    const CallerState& rc = run.door.cs();
    EXPECT_EQ(rc.DropFilePath, c.path);
    EXPECT_EQ(rc.BbsName, "The Night Board");
    EXPECT_EQ(rc.SysopFirstName, "Sam");
    EXPECT_EQ(rc.SysopLastName, "Sysop");
    EXPECT_EQ(rc.SysopName, "Sam Sysop");
  }
  unsetenv("PCBDRIVE");
  DoorHarness run;
  // Lines ending in a bare LF are read as well as CR LF ones.
  run.dir.Write("door.cfg", "%PCBDRIVE%%PCBDIR%PCBOARD.SYS\nB\nS\nL\n");  // bare LF lines
  Run([&] { run.door.OpenDoor(run.dir / "door.cfg"); });
  // PCBDRIVE is now unset and turns into nothing, leaving only the PCBDIR part.
  EXPECT_EQ(run.door.cs().DropFilePath, "\\pcb\\PCBOARD.SYS") << "an unset variable is empty";
  EXPECT_EQ(run.door.cs().DropFileType, 1) << "the PCBOARD.SYS reader was chosen";
}

// ---- each drop-file format ----

struct Format {
  // `name` is the name the file gets in the directory. Lower case here tests the tail's
  // upper-casing.
  const char* name;      // as placed in the BBS directory
  int16_t type;
  const char* user;
  const char* first;
  // The minutes the fixture gives, which the written-back file must lower.
  int16_t time_left;     // minutes the file gives
};

class DoorFormatTest : public DoorStartTest, public ::testing::WithParamInterface<Format> {
 protected:
  // Places the drop file (and its companions) and returns the command tail.
  std::string Place(const std::string& switches = "") {
    // Writes the drop file with any files it needs beside it, and returns the command tail.
    std::string name = GetParam().name;
    if (name == "PCBOARD.SYS" || name == "USERS.SYS") {
      // USERS.SYS comes with the PCBOARD.SYS beside it; both need PCBOARD.DAT and the
      // users file it names.
      dir().Write("PCBOARD.SYS", Fixture("pcboard/PCBOARD.SYS"));
      dir().Write("MAIN/USERS", Fixture("pcboard/USERS"));
      std::string dat = Fixture("pcboard/PCBOARD.DAT");
      std::string from = "C:\\PCB\\MAIN\\USERS";
      // PCBOARD.DAT names its users file with a backslash path. It is pointed at the copy in the
      // test directory.
      dat.replace(dat.find(from), from.size(), dir().path() + "\\MAIN\\USERS");
      dir().Write("PCBOARD.DAT", dat);
      if (name == "USERS.SYS") dir().Write("USERS.SYS", Fixture("pcboard/USERS-1450.SYS"));
    } else if (name == "USERINFO.DAT") {
      // USERINFO.DAT is read together with the DOOR.SYS beside it, as
      // UserInfoReadsTheDoorSysBesideItFirst shows.
      dir().Write("DOOR.SYS", Fixture("DOOR.SYS"));
      dir().Write("USERINFO.DAT", Fixture("USERINFO.DAT"));
    } else {
      // The fixture is kept under its upper-case name and written under the name as given.
      dir().Write(name, Fixture(Upper(name)));
    }
    // Kept to show that ExitDoor changed the file, or for GTUSER.BBS that it did not.
    original_ = dir().Read(name);
    return ConfigFor(name, switches);
  }
  std::string original_;
};

TEST_P(DoorFormatTest, StartsReadsAndWritesTheDropFileBackWithTheTimeLeft) {
  const Format& f = GetParam();
  h.clock.Set({1995, 12, 10, 14, 0, 0});
  // Lower case on disk, upper case after the tail is raised: found all the same.
  std::string tail = Place();
  // The tail must hold lower case, or the check on upper-casing would prove nothing.
  ASSERT_NE(tail, Upper(tail));
  ASSERT_EQ(Run([&] { h.door.OpenDoor(tail); }), -1) << dir().Read("PLIGHT.ERR");
  const CallerState& c = cs();
  EXPECT_EQ(c.DropFileType, f.type);
  // The recorded path is upper-cased, though the file on disk may be lower case; it is found all
  // the same.
  EXPECT_EQ(c.DropFilePath, Upper(dir() / f.name));
  EXPECT_EQ(c.UserName, f.user);
  EXPECT_EQ(c.FirstName, f.first);
  EXPECT_EQ(c.TimeLeftAtEntry, f.time_left);
  EXPECT_EQ(c.BbsName, "Asphalt Jungle");
  if (f.type != 10) {  // TRIBBS.SYS names its own sysop
    EXPECT_EQ(c.SysopName, "Sam Sysop");
  }
  EXPECT_EQ(c.LocalMode, 0);
  EXPECT_EQ(c.DoorStartMinute, 14 * 60);
  EXPECT_TRUE(h.transport.IsOpen());
  // Start-up opened the port and bound the carrier-loss event.
  EXPECT_TRUE(h.transport.CarrierLossEventEnabled());
  // The caller record's cursor matches the local screen's.
  EXPECT_EQ(c.CursorRow, local().row());
  EXPECT_EQ(c.CursorCol, local().col());

  // Seven minutes of play; the input loop's status refresh keeps the time left current.
  h.clock.Advance(7 * 60);
  // Only after this refresh does the record count the seven minutes used.
  h.door.RefreshStatusLine();
  EXPECT_EQ(Run([&] { h.door.ExitDoor("Y"); }), 0);
  EXPECT_EQ(h.transport.closes, 1);
  EXPECT_EQ(dir().Read("PLIGHT.ERR"), "");
  std::string written = dir().Read(f.name);
  if (f.type == 9) {
    EXPECT_EQ(written, original_) << "GTUSER.BBS is not written back";
    return;
  }
  EXPECT_NE(written, original_);
  // A second start reads what the first one wrote: the caller's time left went down by 7.
  DoorHarness again({1995, 12, 10, 14, 7, 0});
  again.platform.transport = &again.transport;
  ASSERT_EQ(Run([&] { again.door.OpenDoor(tail); }), -1);
  EXPECT_EQ(again.door.cs().TimeLeftAtEntry, f.time_left - 7);
  EXPECT_EQ(again.door.cs().UserName, f.user);
}

// Each drop-file format with its type, its caller and its minutes. Only DOOR32.SYS gives the name
// in mixed case, and it gives 45 minutes.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, DoorFormatTest,
    ::testing::Values(Format{"PCBOARD.SYS", 1, "JOHN DOE", "JOHN", 30},
                      Format{"USERS.SYS", 2, "JOHN DOE", "JOHN", 30},
                      Format{"door.sys", 3, "JOHN DOE", "JOHN", 30},
                      Format{"callinfo.bbs", 4, "JOHN DOE", "JOHN", 30},
                      Format{"DORINFO1.DEF", 6, "JOHN DOE", "JOHN", 30},
                      Format{"SFDOORS.DAT", 7, "JOHN DOE", "JOHN", 30},
                      Format{"USERINFO.DAT", 8, "JOHN DOE", "JOHN", 30},
                      Format{"GTUSER.BBS", 9, "JOHN DOE", "JOHN", 25},
                      Format{"TRIBBS.SYS", 10, "JOHN DOE", "JOHN", 30},
                      Format{"door32.sys", 11, "John Doe", "John", 45}),
    [](const ::testing::TestParamInfo<Format>& info) {
      // Test names keep only letters and digits: "DORINFO1.DEF" becomes "DORINFO1DEF".
      std::string n;
      for (const char* p = info.param.name; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n.push_back(*p);
      return n;
    });

// ---- the goodbye ----

class GoodbyeTest : public DoorStartTest {
 protected:
  // Every goodbye test starts from a DOOR.SYS run with nothing sent yet and the cursor set to row
  // 5, column 10.
  void SetUp() override {
    dir().Write("DOOR.SYS", Fixture("DOOR.SYS"));
    ASSERT_EQ(Run([&] { h.door.OpenDoor(ConfigFor("DOOR.SYS")); }), -1);
    h.ClearSent();
    cs().CursorRow = 5;
    cs().CursorCol = 10;
  }
};

// The goodbye lines are centred in 80 columns. "Thank you for using Asphalt Kings" is 33 wide, and
// (80-33)/2 gives column 23. "Please wait while Asphalt Jungle reloads." is 41 wide, giving column
// 19; the final blank sits at 19+41 = column 60.
TEST_F(GoodbyeTest, AnsiCallerReceivesTheCentredGoodbye) {
  cs().AnsiMode = -1;
  cs().ColorMode = -1;
  EXPECT_EQ(Run([&] { h.door.ExitDoor("y"); }), 0);
  const std::string E = "\x1b";
  EXPECT_EQ(h.Sent(),
            "\r\n" +
            E + "[6;23f" + E + "[1;33;40mThank you for using " + E + "[0m" + E + "[1;31;40mAsphalt Kings" +
            E + "[0m" + E + "[1;33;40m" + E + "[0m" + "\r\n" +
            "\r\n" +
            E + "[8;19f" + E + "[1;36;40mPlease wait while " + E + "[0m" + E + "[1;35;40mAsphalt Jungle" +
            E + "[0m" + E + "[1;36;40m reloads." + E + "[0m" +
            E + "[8;60f" + E + "[1;37;40m " + E + "[0m" + "\r\n");
  EXPECT_EQ(h.transport.closes, 1);
  // Everything the goodbye sent was written out before the port's single close.
  EXPECT_EQ(h.transport.sent, h.Sent()) << "everything left before the port closed";
}

// Without ANSI, the same columns become 23 and 19 leading blanks. The BBS name is trimmed first,
// so the second line is still 41 wide.
TEST_F(GoodbyeTest, PlainCallerReceivesTheGoodbyeIndentedWithBlanks) {
  cs().AnsiMode = 0;
  cs().BbsName = "  Asphalt Jungle ";
  EXPECT_EQ(Run([&] { h.door.ExitDoor("Y"); }), 0);
  EXPECT_EQ(h.Sent(), "\r\n" + std::string(23, ' ') + "Thank you for using Asphalt Kings\r\n" +
                          "\r\n" + std::string(19, ' ') +
                          "Please wait while Asphalt Jungle reloads. \r\n");
}

// 20+70 = 90 and 18+60+9 = 87 both exceed 78. Each line is therefore measured as 78, and (80-78)/2
// = 1 blank. Index 0 of the split output is the empty line before the first goodbye line.
TEST_F(GoodbyeTest, LongNamesAreMeasuredAtMost78Wide) {
  cs().AnsiMode = 0;
  cs().ProgramName = std::string(70, 'P');
  cs().BbsName = std::string(60, 'B');
  EXPECT_EQ(Run([&] { h.door.ExitDoor("Y"); }), 0);
  std::vector<std::string> lines = LinesOf(h.Sent());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1].find_first_not_of(' '), 1u);
  EXPECT_EQ(lines[3].find_first_not_of(' '), 1u);
}

TEST_F(GoodbyeTest, AnyOtherExitModeLeavesWithoutTheGoodbyeButWritesTheDropFile) {
  std::string before = dir().Read("DOOR.SYS");
  h.clock.Advance(5 * 60);
  h.door.RefreshStatusLine();
  EXPECT_EQ(Run([&] { h.door.ExitDoor("N"); }), 0);
  EXPECT_EQ(h.Sent(), "");
  EXPECT_EQ(LinesOf(dir().Read("DOOR.SYS")).at(18), "25");
  EXPECT_EQ(h.transport.closes, 1);
}

TEST_F(GoodbyeTest, UnknownDropFileTypeAtExitShowsTheWritingErrorAndCarriesOn) {
  cs().DropFileType = 0;
  h.door.PendingErrorNumber = 62;
  h.door.PendingErrorLine = 40;
  double before = h.clock.Monotonic();
  EXPECT_EQ(Run([&] { h.door.ExitDoor("N"); }), 0);
  EXPECT_EQ(local().RowText(20).substr(19, 27), "Error writing System File!!");
  ExpectBigError(local());
  EXPECT_DOUBLE_EQ(h.clock.Monotonic() - before, 4.0);
  EXPECT_EQ(dir().Read("PLIGHT.ERR").rfind("Porchlight: ERROR #  62  AT LINE  40  ON 12-12-2026 AT ", 0),
            0u);
  EXPECT_EQ(h.transport.closes, 1);
}

// ---- carrier loss ----

TEST_F(GoodbyeTest, CarrierLossDuringOutputEndsTheCallAndWritesTheDropFile) {
  // The local display is on, so the carrier-loss message is drawn on the sysop's screen.
  cs().LocalDisplay = -1;
  h.clock.Advance(3 * 60);
  h.door.RefreshStatusLine();
  h.transport.carrier = false;
  // The next send notices: the handler runs right after it and ends the program.
  EXPECT_EQ(Run([&] { h.door.DisplayText(std::string_view("hello"), 7, 0, 0, 0, 0, 0, 1, 0, 0, 0); }),
            0);
  // Row 10 from column 20 names the BBS the caller returns to. The attributes differ from column
  // 36 on.
  EXPECT_EQ(local().RowText(10).substr(19, 40), "Carrier lost ... Loading Asphalt Jungle ");
  EXPECT_EQ(local().At(10, 20).attr, 0x0C);
  EXPECT_EQ(local().At(10, 36).attr, 0x0B);
  // 30 minutes minus the 3 used is written back as 27, and no goodbye reached the caller.
  EXPECT_EQ(LinesOf(dir().Read("DOOR.SYS")).at(18), "27");
  EXPECT_EQ(h.transport.closes, 1);
  EXPECT_EQ(h.Sent().find("Thank you"), std::string::npos);
}

TEST_F(GoodbyeTest, ACallerWhoStopsTakingOutputIsEndedAsAtTheKeyboardTimeout) {
  // The transport's send limit equals the keyboard timeout, 300 seconds when none is set.
  EXPECT_EQ(h.transport.send_limit, 300) << "the keyboard timeout (none set: 5 minutes)";
  cs().LocalDisplay = -1;
  cs().AnsiMode = -1;
  h.clock.Advance(3 * 60);
  h.door.RefreshStatusLine();
  h.transport.carrier = false;
  // A transport that stops taking bytes is handled as a keyboard timeout, not as carrier loss,
  // even with the carrier down too.
  h.transport.stalled = true;
  double before = h.clock.Monotonic();
  EXPECT_EQ(Run([&] { h.door.DisplayText(std::string_view("hello"), 7, 0, 0, 0, 0, 0, 1, 0, 0, 0); }),
            0);
  bool shown = false;
  for (int row = 1; row <= 23; ++row) {
    shown = shown || local().RowText(row).find("Keyboard timeout after 5.0 minutes . . .") !=
                         std::string::npos;
    EXPECT_EQ(local().RowText(row).find("Carrier lost"), std::string::npos) << row;
  }
  EXPECT_TRUE(shown);
  // The timeout message and its pause take 3 seconds of the clock before the door ends.
  EXPECT_DOUBLE_EQ(h.clock.Monotonic() - before, 3.0) << "the keyboard timeout's pause";
  EXPECT_EQ(LinesOf(dir().Read("DOOR.SYS")).at(18), "27") << "written back as it does";
  EXPECT_EQ(h.transport.closes, 1);
}

TEST_F(GoodbyeTest, CarrierLossFoundWaitingForAKeyWithoutTheLocalDisplay) {
  // With the local display off, carrier loss found by CharWaiting ends the program without drawing
  // anything on row 10.
  cs().LocalDisplay = 0;
  h.transport.carrier = false;
  std::string row10 = local().RowText(10);
  EXPECT_EQ(Run([&] { h.transport.CharWaiting(); }), 0);
  EXPECT_EQ(local().RowText(10), row10) << "no message when the local display is off";
  EXPECT_EQ(h.transport.closes, 1);
}

TEST_F(DoorStartTest, CarrierLossBeforeStartUpMakesTheRunLocal) {
  h.transport.Open();
  // HandleCarrierLoss returns here. It leaves CarrierLost set, the run local and the port closed.
  EXPECT_EQ(Run([&] { h.door.HandleCarrierLoss(); }), -1);
  EXPECT_EQ(cs().CarrierLost, 1);
  EXPECT_EQ(cs().LocalMode, 1);
  EXPECT_FALSE(h.transport.IsOpen());
}

// ---- the speed "LOCAL" in a drop file, and the stream modes ----

TEST_F(DoorStartTest, DropFileSpeedLocalMakesALocalRunThatStillWritesBack) {
  std::string door = Fixture("DOOR.SYS");
  // The first line of DOOR.SYS is replaced by "COM0:", which gives a speed of LOCAL.
  door.replace(0, door.find("\r\n"), "COM0:");
  dir().Write("DOOR.SYS", door);
  ASSERT_EQ(Run([&] { h.door.OpenDoor(ConfigFor("DOOR.SYS")); }), -1);
  EXPECT_EQ(cs().BaudRate, "LOCAL");
  EXPECT_EQ(cs().LocalMode, 1);
  EXPECT_FALSE(h.transport.IsOpen());
  cs().AnsiMode = 0;
  EXPECT_EQ(Run([&] { h.door.ExitDoor("Y"); }), 0);
  EXPECT_EQ(h.Sent(), "");
  EXPECT_NE(local().RowText(local().row() - 1).find("Please wait while Asphalt Jungle reloads."),
            std::string::npos)
      << "the goodbye is shown locally";
  // No port was ever opened, so none is closed, and DOOR.SYS is written back unchanged.
  EXPECT_EQ(h.transport.closes, 0);
  EXPECT_EQ(dir().Read("DOOR.SYS"), door);
}

TEST_F(DoorStartTest, StreamModesAlwaysCarryACallerAndKeepTheDropFilesPortFields) {
  // Each stream switch, in either case and with /telnet or /raw, makes the run remote even though
  // DOOR.SYS says COM0:.
  for (const char* sw : {"/STDIO", "/SOCKET:0", "/stdio /telnet", "/socket:3 /raw"}) {
    DoorHarness run;
    run.platform.transport = &run.transport;
    run.door.cs().ProgramName = "Asphalt Kings";
    std::string door = Fixture("DOOR.SYS");
    door.replace(0, door.find("\r\n"), "COM0:");
    run.dir.Write("DOOR.SYS", door);
    run.dir.Write("door.cfg", run.dir / "DOOR.SYS" + "\r\nAsphalt Jungle\r\nSam\r\nSysop\r\n");
    ASSERT_EQ(Run([&] { run.door.OpenDoor(run.dir / "door.cfg " + sw); }), -1) << sw;
    const CallerState& c = run.door.cs();
    EXPECT_EQ(c.LocalMode, 0) << sw;
    // BaudRate LOCAL and ComPort 0 stay as the file gave them, so the file written back equals the
    // original.
    EXPECT_EQ(c.BaudRate, "LOCAL") << sw;
    EXPECT_EQ(c.ComPort, 0) << sw;
    EXPECT_TRUE(run.transport.IsOpen()) << sw;
    run.door.cs().AnsiMode = 0;
    EXPECT_EQ(Run([&] { run.door.ExitDoor("Y"); }), 0);
    EXPECT_NE(run.Sent().find("Please wait while Asphalt Jungle reloads."), std::string::npos)
        << "the goodbye goes to the stream";
    EXPECT_EQ(run.dir.Read("DOOR.SYS"), door) << "written back with the port fields unchanged";
    EXPECT_EQ(run.transport.closes, 1);
  }
}

TEST_F(DoorStartTest, FirstNameComesFromTheUserNameWhenTheFileHasNone) {
  struct Case {
    const char* name;
    const char* first;
  };
  // The first name is the user name up to its first blank. A name with no blank, such as ZORRO,
  // gives an empty first name.
  for (const Case& c : {Case{"JOHN DOE", "JOHN"}, Case{"ZORRO", ""}, Case{"ANN MARIE SMITH", "ANN"}}) {
    DoorHarness run;
    run.platform.transport = &run.transport;
    std::vector<std::string> lines = LinesOf(Fixture("DOOR.SYS"));
    // Index 9 of DOOR.SYS is the caller's name.
    lines.at(9) = c.name;
    LineWriter w;
    for (const std::string& l : lines) w.Add(l);
    run.dir.Write("DOOR.SYS", w.data());
    run.dir.Write("door.cfg", run.dir / "DOOR.SYS" + "\r\nB\r\nS\r\nL\r\n");
    ASSERT_EQ(Run([&] { run.door.OpenDoor(run.dir / "door.cfg"); }), -1);
    EXPECT_EQ(run.door.cs().FirstName, c.first) << c.name;
  }
}

TEST_F(DoorStartTest, UserInfoReadsTheDoorSysBesideItFirst) {
  dir().Write("DOOR.SYS", Fixture("DOOR.SYS"));
  dir().Write("USERINFO.DAT", Fixture("USERINFO.DAT"));
  // A "C:" put before the absolute path does not stop the file being found. DropFilePath keeps it,
  // upper-cased.
  std::string tail = Config({"C:" + dir() / "USERINFO.DAT", "B", "S", "L"});
  ASSERT_EQ(Run([&] { h.door.OpenDoor(tail); }), -1);
  EXPECT_EQ(cs().DropFileType, 8);
  EXPECT_EQ(cs().DropFilePath, Upper("C:" + dir() / "USERINFO.DAT"));
  EXPECT_EQ(cs().Alias, "STREETKING") << "from DOOR.SYS line 36";
  EXPECT_EQ(cs().PageLength, 24) << "from DOOR.SYS";
}

TEST_F(DoorStartTest, GtUserTakesPortAndNodeFromConfigurationLinesFiveAndSix) {
  struct Case {
    std::vector<std::string> extra;
    int16_t port, node;
  };
  const Case cases[] = {
      {{}, 1, 1},
      {{"3", "2"}, 3, 2},
      {{"0", "-4"}, 1, 1},
      {{"20"}, 20, 1},
  };
  for (const Case& c : cases) {
    DoorHarness run;
    run.platform.transport = &run.transport;
    run.dir.Write("GTUSER.BBS", Fixture("GTUSER.BBS"));
    // gtuser.bbs in lower case still finds the file written as GTUSER.BBS.
    std::string cfg = run.dir / "gtuser.bbs" + "\r\nB\r\nS\r\nL\r\n";
    for (const std::string& l : c.extra) cfg += l + "\r\n";
    run.dir.Write("door.cfg", cfg);
    ASSERT_EQ(Run([&] { run.door.OpenDoor(run.dir / "door.cfg"); }), -1);
    EXPECT_EQ(run.door.cs().ComPort, c.port);
    EXPECT_EQ(run.door.cs().NodeNumber, c.node);
    EXPECT_EQ(run.door.cs().DropFileType, 9);
  }
}

TEST_F(DoorStartTest, BackslashesAndAnyLetterCaseInTheDropFilePath) {
  dir().Write("Node1/door.sys", Fixture("DOOR.SYS"));
  std::string path = dir() / "Node1/door.sys";
  std::replace(path.begin(), path.end(), '/', '\\');
  // Backslashes, a "c:" prefix and mixed case in the configured path still lead to the file.
  ASSERT_EQ(Run([&] { h.door.OpenDoor(Config({"c:" + path, "B", "S", "L"})); }), -1);
  EXPECT_EQ(cs().DropFileType, 3);
  EXPECT_EQ(cs().UserName, "JOHN DOE");
}

// ---- the FOSSIL rules ----

TEST_F(DoorStartTest, FossilStatusFollowsTheOpenedPort) {
  dir().Write("DOOR.SYS", Fixture("DOOR.SYS"));
  ASSERT_EQ(Run([&] { h.door.OpenDoor(ConfigFor("DOOR.SYS", "/FD")); }), -1);
  EXPECT_EQ(cs().UseFossil, 1);
  // With /FD and a port that opens, FossilStatus becomes 6484. With no IRQ switch, IrqNumber stays
  // 0.
  EXPECT_EQ(cs().FossilStatus, 6484);
  EXPECT_EQ(cs().IrqNumber, 0);
}

TEST_F(DoorStartTest, FossilDriverMissingSaysSoAndExitsWithTheGoodbye) {
  std::string door = Fixture("DOOR.SYS");
  dir().Write("DOOR.SYS", door);
  // The port will not open under /FD. This ends with exit code 0 and the goodbye, not with
  // kExitCannotServe.
  h.transport.open_result = false;
  double before = h.clock.Monotonic();
  EXPECT_EQ(Run([&] { h.door.OpenDoor(ConfigFor("DOOR.SYS", "/FD")); }), 0);
  EXPECT_EQ(cs().FossilStatus, 0);
  // The "Fossil driver not initialized!" message holds the screen for 5 seconds of the clock.
  EXPECT_DOUBLE_EQ(h.clock.Monotonic() - before, 5.0);
  EXPECT_NE(local().RowText(10).find("Fossil driver not initialized!"), std::string::npos);
  EXPECT_NE(local().RowText(local().row() - 1).find("reloads."), std::string::npos);
  EXPECT_NE(dir().Read("DOOR.SYS"), "") << "the drop file is written back";
}

TEST_F(DoorStartTest, PortThatCannotBeOpenedIsAClearError) {
  dir().Write("DOOR.SYS", Fixture("DOOR.SYS"));
  h.platform.transport = nullptr;  // the door makes its own: /SOCKET naming no descriptor
  // Socket 987 cannot be opened, which logs error 52 with the reason in brackets.
  EXPECT_EQ(Run([&] { h.door.OpenDoor(ConfigFor("DOOR.SYS", "/SOCKET:987")); }), kExitCannotServe);
  EXPECT_EQ(dir().Read("PLIGHT.ERR").rfind("Porchlight: ERROR #  52  in Line 0 ", 0), 0u);
  EXPECT_NE(dir().Read("PLIGHT.ERR").find(" (socket 987: cannot be opened)\r\n"), std::string::npos);
  // ASPHALT_DEVICE names the serial device. One that does not exist gives error 68 and leaves
  // DOOR.SYS unwritten.
  setenv("ASPHALT_DEVICE", "/dev/nonexistent-asphalt-port", 1);
  DoorHarness run;
  run.dir.Write("DOOR.SYS", Fixture("DOOR.SYS"));
  run.dir.Write("door.cfg", run.dir / "DOOR.SYS" + "\r\nB\r\nS\r\nL\r\n");
  EXPECT_EQ(Run([&] { run.door.OpenDoor(run.dir / "door.cfg"); }), kExitCannotServe);
  EXPECT_EQ(run.dir.Read("PLIGHT.ERR").rfind("Porchlight: ERROR #  68  in Line 0 ", 0), 0u);
  EXPECT_NE(run.dir.Read("PLIGHT.ERR").find(" (/dev/nonexistent-asphalt-port: cannot be opened)"),
            std::string::npos);
  EXPECT_EQ(run.dir.Read("DOOR.SYS"), Fixture("DOOR.SYS")) << "not written back";
}

// A sysop's terminal that notes, at each paint, the time and what row 16 shows.
class PaintLog : public Console {
 public:
  // A console that records the clock and row 16 at each paint, so the test can see what the sysop
  // saw and when.
  explicit PaintLog(Clock& clock) : clock_(clock) {}
  void Paint() override { paints.push_back({clock_.Monotonic(), screen().RowText(16)}); }
  std::vector<std::pair<double, std::string>> paints;

 private:
  Clock& clock_;
};

TEST(DoorPause, ShowsTheCallerAndTheSysopWhatThePauseIsForBeforeItStarts) {
  DoorHarness h;
  h.RemoteCaller();
  PaintLog console(h.clock);
  // A second Door on a platform with the recording console. It shares the harness's clock and
  // transport and gets a copy of the caller record.
  Platform p{h.clock, h.random, console, h.files, &h.transport};
  Door door(p);
  door.state = h.door.state;
  door.DisplayText(std::string_view("Hang on"), 11, 0, 0, 0, 16, 1, 0, 0, 0, 0);
  door.WaitSeconds(2);
  ASSERT_FALSE(console.paints.empty());
  // The last paint came at clock 0, before the 2-second pause began.
  EXPECT_EQ(console.paints.back().first, 0) << "painted before the pause";
  EXPECT_EQ(console.paints.back().second.substr(0, 8), "Hang on ");
  EXPECT_NE(h.transport.sent.find("Hang on"), std::string::npos) << "sent, not left buffered";
  // The pause itself advanced the fake clock by exactly 2 seconds.
  EXPECT_EQ(h.clock.Monotonic(), 2);
}

}  // namespace
}  // namespace ak
