// Start-up with today's BBS software: the transport DOOR32.SYS names (and the switches that
// win over it), the drop file named on the command line with the rest of the configuration
// from the game's own file, /UTF8, and the look ahead that keeps the sysop's console off a
// terminal the caller is on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "dropfiles/fake_bbs_test.h"
#include "dropfiles/records.h"
#include "kit/door_harness.h"
#include "platform/errors.h"
#include "platform/transport_serial.h"
#include "platform/transport_socket.h"
#include "platform/transport_stdio.h"

namespace ak {
namespace {

using testing::DoorHarness;

// Every drop file the tests here start from comes from ReadFixture; Door32 below rewrites the
// DOOR32.SYS one.
std::string Fixture(const std::string& name) { return ReadFixture(name); }

// DOOR32.SYS from the fixture with comm type and handle replaced.
std::string Door32(const std::string& type, const std::string& handle) {
  // The first two lines are the comm type and the handle; every other line stays as the fixture
  // has it.
  std::vector<std::string> lines = SplitLines(Fixture("DOOR32.SYS"), 11);
  lines[0] = type;
  lines[1] = handle;
  // The lines are joined back with LineWriter. HandleThatIsNotOpenIsAClearError compares the
  // door's file with this same text, so both sides must be built this way.
  LineWriter w;
  for (const std::string& l : lines) w.Add(l);
  return w.data();
}

// Turns the ProgramExit that ends a run into its exit code. A start-up that succeeds returns
// normally from OpenDoor, and that shows up here as -1.
int ExitCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code();
  }
  return -1;
}

struct Started {
  // BaseName decides which game configuration is looked for (asphalt.cfg, as
  // WithoutTheGameConfigurationItIsARunTimeError shows). ProgramName is the name the door shows as
  // the game's.
  Started() {
    h.door.BaseName = "asphalt";
    h.door.cs().ProgramName = "Asphalt Kings";
  }
  // Starts the door from `door32` with the configuration naming it and `switches` after.
  int Start(const std::string& door32, const std::string& switches = "") {
    h.dir.Write("door32.sys", door32);
    h.dir.Write("door.cfg", h.dir / "door32.sys" + "\r\nAsphalt Jungle\r\nSam\r\nSysop\r\n");
    // The switches follow the configuration path after one blank. With none, the tail ends in a
    // blank, and start-up accepts that.
    return ExitCode([&] { h.door.OpenDoor(h.dir / "door.cfg " + switches); });
  }
  // Null when the door opened no transport of its own, as for a local caller (comm type 0 below).
  Transport* transport() { return h.door.owned_transport.get(); }
  DoorHarness h;
};

struct SocketPair {
  // A connected pair of Unix stream sockets. fd[0] goes to the door as the caller's socket, and
  // the test reads what the door sends from fd[1].
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  // The test closes both ends itself. The door must leave fd[0] open, as the last check of
  // TelnetSocketHandleIsTheCallersSocket shows.
  ~SocketPair() {
    close(fd[0]);
    close(fd[1]);
  }
  int fd[2] = {-1, -1};
};

// Comm type 2 with a descriptor number: the door wraps that very socket. Telnet handling is on
// unless /RAW is given.
TEST(Door32Start, TelnetSocketHandleIsTheCallersSocket) {
  SocketPair sp;
  const std::string n = std::to_string(sp.fd[0]);
  // Both runs use the same socket in turn. That works only because the first run leaves the
  // descriptor open.
  for (const char* switches : {"", "/RAW"}) {
    SCOPED_TRACE(switches);
    Started run;
    // On failure, the error log's text is printed to tell why start-up ended.
    ASSERT_EQ(run.Start(Door32("2", n), switches), -1) << run.h.dir.Read("PLIGHT.ERR");
    auto* socket = dynamic_cast<SocketTransport*>(run.transport());
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->fd(), sp.fd[0]);
    EXPECT_EQ(socket->telnet(), std::string(switches).empty());
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_EQ(run.h.door.cs().LocalMode, 0);
    // 11 is the DropFileType the door gives DOOR32.SYS.
    EXPECT_EQ(run.h.door.cs().DropFileType, 11);
    run.h.door.SendToCaller("hello");
    socket->Flush();
    char buf[32] = {};
    ssize_t n = read(sp.fd[1], buf, sizeof buf);
    ASSERT_GT(n, 0);
    // With telnet on, the door's offer of ECHO and SUPPRESS-GO-AHEAD goes first.
    EXPECT_EQ(std::string(buf, n), std::string(switches).empty()
                                       ? std::string("\xFF\xFB\x01\xFF\xFB\x03hello")
                                       : std::string("hello"));
  }
  // F_GETFL returns -1 for a descriptor that is not open, so this checks that no run closed the
  // socket.
  EXPECT_NE(fcntl(sp.fd[0], F_GETFL), -1) << "the socket belongs to the BBS and stays open";
}

// Comm type 1 with a terminal's descriptor. The door switches the line to raw while it holds it,
// and puts the saved settings back when the Door is destroyed.
TEST(Door32Start, SerialHandleIsUsedAsOpenAndHandedBack) {
  int master = -1, slave = -1;
  // openpty gives a terminal pair. The door gets the slave end, and the test reads what the door
  // sends from the master end.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  // The slave's settings before the door touches it, compared with the settings after the run's
  // scope has closed.
  tcgetattr(slave, &before);
  {
    Started run;
    ASSERT_EQ(run.Start(Door32("1", std::to_string(slave))), -1) << run.h.dir.Read("PLIGHT.ERR");
    auto* serial = dynamic_cast<SerialTransport*>(run.transport());
    ASSERT_NE(serial, nullptr);
    EXPECT_TRUE(serial->IsOpen());
    EXPECT_TRUE(serial->IsSerial());
    termios raw{};
    tcgetattr(slave, &raw);
    EXPECT_EQ(raw.c_lflag & ECHO, 0u) << "raw while the door has it";
    run.h.door.SendToCaller("ok");
    serial->Flush();
    char buf[8] = {};
    // Exactly the two bytes arrive, with nothing sent ahead of them on this serial line.
    EXPECT_EQ(read(master, buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf), "ok");
  }
  // Here the Started run and its Door are gone. tcgetattr still succeeding shows the door did not
  // close the line, and equal flags show the terminal modes were restored.
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0) << "the line is still open";
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(master);
  close(slave);
}

// Handle -1 means the caller is on the door's standard streams. Comm type 0 means a local caller
// with no stream at all.
TEST(Door32Start, NoHandleIsStandardStreamsAndCommTypeZeroIsLocal) {
  {
    Started run;
    ASSERT_EQ(run.Start(Door32("2", "-1")), -1) << run.h.dir.Read("PLIGHT.ERR");
    auto* stdio = dynamic_cast<StdioTransport*>(run.transport());
    ASSERT_NE(stdio, nullptr);
    EXPECT_FALSE(stdio->telnet()) << "the BBS has done the telnet part on standard streams";
    EXPECT_EQ(run.h.door.cs().LocalMode, 0);
  }
  {
    Started run;
    // /TELNET turns telnet handling on, even on standard streams.
    ASSERT_EQ(run.Start(Door32("2", "-1"), "/TELNET"), -1);
    auto* stdio = dynamic_cast<StdioTransport*>(run.transport());
    ASSERT_NE(stdio, nullptr);
    EXPECT_TRUE(stdio->telnet());
  }
  {
    Started run;
    // With comm type 0, handle "0" opens nothing, and BaudRate becomes LOCAL.
    ASSERT_EQ(run.Start(Door32("0", "0")), -1);
    EXPECT_EQ(run.transport(), nullptr) << "no stream for a local caller";
    EXPECT_EQ(run.h.door.cs().LocalMode, 1);
    EXPECT_EQ(run.h.door.cs().BaudRate, "LOCAL");
  }
}

// A transport switch on the command line decides, whatever comm type and handle DOOR32.SYS names,
// and even when the file asks for a local caller.
TEST(Door32Start, ExplicitSwitchesWinOverTheFile) {
  SocketPair sp;
  {
    Started run;  // the file names a serial line, the command line a socket
    // Handle 77 is never used: /SOCKET decides the transport, so the serial line the file names is
    // not opened.
    ASSERT_EQ(run.Start(Door32("1", "77"), "/SOCKET:" + std::to_string(sp.fd[0])), -1);
    auto* socket = dynamic_cast<SocketTransport*>(run.transport());
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->fd(), sp.fd[0]);
  }
  {
    Started run;  // the file names a socket, the command line standard streams
    ASSERT_EQ(run.Start(Door32("2", std::to_string(sp.fd[0])), "/STDIO"), -1);
    EXPECT_NE(dynamic_cast<StdioTransport*>(run.transport()), nullptr);
  }
  {
    Started run;  // a local caller in the file, but the BBS put the caller on the streams
    ASSERT_EQ(run.Start(Door32("0", "0"), "/STDIO"), -1);
    EXPECT_NE(dynamic_cast<StdioTransport*>(run.transport()), nullptr);
    // Putting the caller on the streams also clears the LocalMode the file's comm type 0 would
    // give.
    EXPECT_EQ(run.h.door.cs().LocalMode, 0);
  }
}

// A handle that names no open descriptor ends start-up with kExitCannotServe and run-time error 52
// in the log.
TEST(Door32Start, HandleThatIsNotOpenIsAClearError) {
  Started run;
  EXPECT_EQ(run.Start(Door32("2", "987")), kExitCannotServe);
  // rfind(text, 0) == 0 checks that the log begins with this text; the rest of the entry follows
  // it.
  EXPECT_EQ(run.h.dir.Read("PLIGHT.ERR").rfind("Porchlight: ERROR #  52  in Line 0 ", 0), 0u);
  // A start-up that failed leaves DOOR32.SYS byte for byte as it was.
  EXPECT_EQ(run.h.dir.Read("door32.sys"), Door32("2", "987")) << "not written back";
}

// The path of the drop file itself as the first word: lines 2-4 (and for GTUSER.BBS 5-6)
// come from asphalt.cfg in the game directory, whatever its line 1 says.
TEST(DropFileOnTheCommandLine, IsTheDropFileAndTheGameConfigurationGivesTheRest) {
  // `name` is how the command line names the drop file. `type` is the DropFileType the door must
  // give it.
  struct Case {
    const char* fixture;
    const char* name;  // as written in the node directory and named on the command line
    int16_t type;
  };
  const Case cases[] = {{"DOOR32.SYS", "node3/door32.sys", 11},
                        {"DOOR.SYS", "node3/DOOR.SYS", 3},
                        {"DORINFO1.DEF", "node3/dorinfo3.def", 6},
                        {"TRIBBS.SYS", "node3/tribbs.sys", 10},
                        {"GTUSER.BBS", "node3/gtuser.bbs", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorHarness h;
    h.platform.transport = &h.transport;
    h.door.BaseName = "asphalt";
    h.dir.Write("asphalt.cfg",
                "/bbs/node1/DOOR.SYS\r\n The Night Board \r\nSam\r\nSysop\r\n4\r\n6\r\n3\r\n3\r\n3\r\n");
    std::string path = h.dir.Write(c.name, Fixture(c.fixture));
    // /fd after the drop file's path is the FOSSIL switch. UseFossil shows below that it was read.
    ASSERT_EQ(ExitCode([&] { h.door.OpenDoor(path + " /fd"); }), -1) << h.dir.Read("PLIGHT.ERR");
    const CallerState& cs = h.door.cs();
    EXPECT_EQ(cs.DropFileType, c.type);
    EXPECT_EQ(cs.DropFilePath, path) << "as named";
    EXPECT_EQ(cs.BbsName, "The Night Board");
    // TRIBBS.SYS, type 10, gives a sysop name of its own, so the configuration's sysop lines are
    // not checked for it.
    if (c.type != 10) {
      EXPECT_EQ(cs.SysopName, "Sam Sysop");
    }
    EXPECT_EQ(cs.UseFossil, 1) << "switches after the path still count";
    if (c.type == 9) {
      EXPECT_EQ(cs.ComPort, 4);
      EXPECT_EQ(cs.NodeNumber, 6);
    }
    // Exit mode N leaves with exit code 0, and no error is logged.
    EXPECT_EQ(ExitCode([&] { h.door.ExitDoor("N"); }), 0);
    EXPECT_EQ(h.dir.Read("PLIGHT.ERR"), "");
  }
}

// A drop file named directly still needs the game's configuration, BaseName plus .cfg. Without it,
// start-up ends with error 53, and the log names the missing file.
TEST(DropFileOnTheCommandLine, WithoutTheGameConfigurationItIsARunTimeError) {
  DoorHarness h;
  h.door.BaseName = "asphalt";
  std::string path = h.dir.Write("door32.sys", Fixture("DOOR32.SYS"));
  EXPECT_EQ(ExitCode([&] { h.door.OpenDoor(path); }), kExitCannotServe);
  EXPECT_EQ(h.dir.Read("PLIGHT.ERR").rfind("Porchlight: ERROR #  53  in Line 0 ", 0), 0u);
  EXPECT_NE(h.dir.Read("PLIGHT.ERR").find("(asphalt.cfg: file not found)"), std::string::npos);
}

TEST(DropFileOnTheCommandLine, AConfigurationFileNamedLikeDorinfoIsStillOne) {
  DoorHarness h;
  h.platform.transport = &h.transport;
  h.door.BaseName = "asphalt";
  h.dir.Write("DOOR.SYS", Fixture("DOOR.SYS"));
  std::string cfg = h.dir.Write("dorinfo.cfg", h.dir / "DOOR.SYS" + "\r\nB\r\nS\r\nL\r\n");
  ASSERT_EQ(ExitCode([&] { h.door.OpenDoor(cfg); }), -1) << h.dir.Read("PLIGHT.ERR");
  EXPECT_EQ(h.door.cs().DropFileType, 3);
  EXPECT_EQ(h.door.cs().BbsName, "B");
}

// /UTF8 counts in any letter case, but only as the whole word: /UTF8X leaves Utf8Caller at 0.
TEST(Utf8Switch, MarksTheCallersTerminal) {
  const std::pair<const char*, int16_t> cases[] = {
      {"LOCAL /UTF8", 1}, {"local /utf8", 1}, {"LOCAL", 0}, {"LOCAL /UTF8X", 0}};
  for (const auto& [tail, utf8] : cases) {
    DoorHarness h;
    ASSERT_EQ(ExitCode([&] { h.door.OpenDoor(tail); }), -1);
    EXPECT_EQ(h.door.cs().Utf8Caller, utf8) << tail;
  }
}

// CallerOnStandardStreams judges from the tail and the files it names, without starting a door.
TEST(CallerOnStandardStreams, JudgedFromSwitchesConfigurationAndDoor32Sys) {
  testing::TempDir dir;
  Files files(dir.path());
  dir.Write("stdio32/door32.sys", Door32("2", "-1"));
  dir.Write("socket32/door32.sys", Door32("2", "5"));
  dir.Write("DOOR.SYS", Fixture("DOOR.SYS"));
  dir.Write("stdio.cfg", dir / "stdio32/door32.sys" + "\r\nB\r\nS\r\nL\r\n");
  dir.Write("socket.cfg", dir / "socket32/door32.sys" + "\r\nB\r\nS\r\nL\r\n");
  dir.Write("doorsys.cfg", dir / "DOOR.SYS" + "\r\nB\r\nS\r\nL\r\n");
  // /STDIO wins over any drop file. A configuration or a DOOR32.SYS with handle -1 means the
  // streams, even after leading blanks. /SOCKET or LOCAL overrides the file. A real handle,
  // another drop-file format, a missing file or an empty tail all mean the streams are not the
  // caller's.
  const std::pair<std::string, bool> cases[] = {
      {dir / "doorsys.cfg /STDIO", true},
      {dir / "stdio.cfg", true},
      {"  " + dir / "stdio32/door32.sys", true},
      {dir / "stdio32/door32.sys /SOCKET:4", false},
      {dir / "stdio.cfg LOCAL", false},
      {dir / "socket.cfg", false},
      {dir / "socket32/door32.sys", false},
      {dir / "doorsys.cfg", false},
      {dir / "missing.cfg", false},
      {"", false},
  };
  // Each tail is judged on its own; none of these calls starts a door.
  for (const auto& [tail, stdio] : cases) {
    EXPECT_EQ(CallerOnStandardStreams(tail, files), stdio) << tail;
  }
}

}  // namespace
}  // namespace ak
