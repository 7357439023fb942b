// The sysop's guide, docs/sysop.md, run as written: every block under a recipe marker is
// read from the guide itself, its placeholders filled the way that BBS fills them, and the
// door started exactly so (a pty with the door as session leader, a socket, an inherited
// descriptor) with the drop file that BBS writes, captured from the real programs. A caller
// then plays the call to its end. The name table of the guide is checked against the same
// captures.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "dropfiles/fake_bbs_test.h"
#include "dropfiles/records.h"
#include "game/player.h"
#include "testing/child_process.h"
#include "testing/door_call.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

using testing::DoorLaunch;
using testing::ScriptedCaller;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The block under "<!-- recipe: id -->" in the guide: a table's lines as they are, or an
// indented code block without its indent.
std::vector<std::string> Recipe(const std::string& id) {
  std::istringstream in(ReadWhole(testing::SourceDir() + "/docs/sysop.md"));
  std::vector<std::string> block;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (!found) {
      found = line == "<!-- recipe: " + id + " -->";
      continue;
    }
    if (line.rfind("|", 0) == 0) {
      block.push_back(line);
    } else if (line.rfind("    ", 0) == 0) {
      block.push_back(line.substr(4));
    } else if (line.empty() && !block.empty() && block.back().rfind("|", 0) != 0) {
      block.push_back(line);  // a blank line inside a code block
    } else {
      break;
    }
  }
  while (!block.empty() && block.back().empty()) block.pop_back();
  if (block.empty()) ADD_FAILURE() << "docs/sysop.md has no recipe " << id;
  return block;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// A row of a settings table: the value, without its backquotes.
std::string Setting(const std::vector<std::string>& table, const std::string& name) {
  for (const std::string& row : table) {
    if (row.rfind("| " + name + " |", 0) != 0) continue;
    std::string v = row.substr(name.size() + 4);
    v = v.substr(0, v.rfind('|'));
    v.erase(std::remove(v.begin(), v.end(), '`'), v.end());
    while (!v.empty() && v.back() == ' ') v.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    return v;
  }
  ADD_FAILURE() << "no setting " << name;
  return "";
}

// "name: value" inside an ENiGMA menu entry.
std::string Field(const std::vector<std::string>& entry, const std::string& name) {
  for (const std::string& line : entry) {
    size_t at = line.find(name + ": ");
    if (at != std::string::npos && line.find_first_not_of(' ') == at) {
      return line.substr(at + name.size() + 2);
    }
  }
  ADD_FAILURE() << "no field " << name;
  return "";
}

// An ENiGMA argument with its placeholders filled as ENiGMA fills them: {dropFile} is only the
// file's name.
std::string EnigmaArg(std::string a, const std::string& drop, int srvPort) {
  ReplaceAll(a, "{dropFilePath}", drop);
  ReplaceAll(a, "{dropFile}", drop.substr(drop.rfind('/') + 1));
  ReplaceAll(a, "{node}", "1");
  ReplaceAll(a, "{userId}", "1");
  ReplaceAll(a, "{srvPort}", std::to_string(srvPort));
  return a;
}

// The quoted strings of an ENiGMA args array.
std::vector<std::string> ArgsArray(const std::string& text) {
  std::vector<std::string> out;
  for (size_t open = text.find('"'); open != std::string::npos;) {
    size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    out.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('"', close + 1);
  }
  return out;
}

PlayerRecord Player(const std::string& name, const std::string& alias) {
  PlayerRecord r;
  r.RealName = name;
  r.PlayerAlias = alias;
  r.LastDate = "01-01-2020";
  r.Health = 100;
  r.Money = 1000;
  r.Level = 1;
  r.WeaponName = "Nothing";
  r.ProtectionName = "Nothing";
  r.AttackStrength = 100;
  r.DefensiveStrength = 100;
  r.KilledToday = "N";
  return r;
}

std::vector<std::string> StoredNames(const std::string& playerDat) {
  std::vector<std::string> names;
  for (size_t at = 0; at + kPlayerRecordSize <= playerDat.size(); at += kPlayerRecordSize) {
    names.push_back(DecodePlayerRecord(std::string_view(playerDat).substr(at)).RealName);
  }
  return names;
}

// A listening TCP socket on the loopback address, on a port the system picks.
struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() { close(fd); }
  // The next connection, or -1 after `ms`.
  int Accept(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
  int fd = -1;
  int port = 0;
};

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class SysopGuide : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    bin_ = std::filesystem::path(testing::ProgramBesideTest("asphalt")).parent_path().string();
    struct stat st {};
    ASSERT_EQ(stat((bin_ + "/asphalt").c_str(), &st), 0) << "build asphalt_program first";
    game_ = dir_ / "srv/asphalt";
    std::filesystem::create_directories(game_);
    testing::CopyShippedData(game_);
  }

  // The guide's install places in this test's directories.
  std::string Installed(std::string s) const {
    ReplaceAll(s, "/usr/local/bin", bin_);
    ReplaceAll(s, "/srv/asphalt", game_);
    return s;
  }

  // Players already in the game, so that a recipe's call goes straight to the menu.
  void SeedPlayers(const std::vector<std::pair<std::string, std::string>>& players) {
    std::string bytes;
    for (const auto& [name, alias] : players) bytes += EncodePlayerRecord(Player(name, alias));
    dir_.Write("srv/asphalt/player.dat", bytes);
  }

  // Writes an executable script of the guide.
  std::string Script(const std::string& relPath, const std::string& text) {
    std::string path = dir_.Write(relPath, text);
    chmod(path.c_str(), 0755);
    return path;
  }

  // Places a captured drop file where the BBS writes it.
  std::string Drop(const std::string& fixture, const std::string& relPath) {
    return dir_.Write(relPath, ReadFixture(fixture));
  }

  // Plays one call to its end on `fd`; checks what every call must give: the caller got to
  // the menu and quit, the door ended with 0 and logged nothing.
  testing::CallOutcome PlayAndCheck(pid_t pid, int fd, bool telnet,
                                    std::string* received = nullptr) {
    ScriptedCaller caller(fd, telnet);
    testing::CallOutcome out = testing::PlayCall(caller, {.alias = "Razor"});
    EXPECT_EQ(out.failure, "") << caller.received();
    EXPECT_TRUE(out.quit);
    caller.ReadToEnd(5000);
    EXPECT_EQ(testing::WaitForDoor(pid, 10000), 0);
    EXPECT_EQ(ReadWhole(game_ + "/PLIGHT.ERR"), "");
    if (received) *received = caller.received();
    return out;
  }

  testing::TempDir dir_;
  std::string bin_;
  std::string game_;
};

// Synchronet: the option table's start-up directory and command line, %n the node directory
// with its slash, the door on a new pty; both DOOR.SYS lengths, and the lower-case name that
// "Lowercase Filename" gives.
TEST_F(SysopGuide, SynchronetDoorSysAsTheTableSays) {
  const std::vector<std::string> table = Recipe("synchronet-door-sys");
  EXPECT_EQ(Setting(table, "Native Executable"), "Yes");
  EXPECT_EQ(Setting(table, "I/O Method"), "Standard");
  EXPECT_EQ(Setting(table, "BBS Drop File Type"), "GAP (extended) DOOR.SYS (52 lines)");
  const std::string node = dir_ / "sbbs/node1/";
  std::string command = Setting(table, "Command Line");
  ReplaceAll(command, "%n", node);
  const std::string cwd = Installed(Setting(table, "Start-up Directory"));

  struct Case {
    const char* what;
    const char* fileName;
    size_t lines;
    bool newPlayer;
  };
  for (const Case& c : {Case{"extended, upper case, a new player", "DOOR.SYS", 52, true},
                        Case{"extended, Lowercase Filename", "door.sys", 52, false},
                        Case{"original (31 lines)", "DOOR.SYS", 31, false}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ / "sbbs");
    std::vector<std::string> lines =
        SplitLines(ReadFixture("synchronet-3.22/DOOR.SYS"), 52);
    lines.resize(c.lines);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";  // Synchronet's bare LF
    dir_.Write(std::string("sbbs/node1/") + c.fileName, text);

    testing::DoorCall call = testing::StartDoor({.argv = Words(Installed(command)), .cwd = cwd});
    testing::CallOutcome out = PlayAndCheck(call.pid, call.caller_fd, false);
    EXPECT_EQ(out.signedUp, c.newPlayer);
    std::vector<std::string> back = SplitLines(dir_.Read(std::string("sbbs/node1/") + c.fileName), 60);
    ASSERT_GE(back.size(), 31u);
    EXPECT_EQ(back[9], "caller1") << "written back in place";
  }
  EXPECT_EQ(StoredNames(ReadWhole(game_ + "/player.dat")), std::vector<std::string>{"caller1"});
}

// Synchronet's DOOR32.SYS says comm type 0: /STDIO keeps the caller on the pty.
TEST_F(SysopGuide, SynchronetDoor32WithStdio) {
  SeedPlayers({{"Carl Caller", "Carl"}});
  std::string command = Joined(Recipe("synchronet-door32"));
  ReplaceAll(command, "%n", dir_ / "sbbs/node3/");
  const std::string drop = Drop("synchronet-3.22/DOOR32.SYS", "sbbs/node3/DOOR32.SYS");
  testing::DoorCall call =
      testing::StartDoor({.argv = Words(Installed(command)), .cwd = game_});
  testing::CallOutcome out = PlayAndCheck(call.pid, call.caller_fd, false);
  EXPECT_FALSE(out.signedUp) << "line 6, the real name, finds the player";
  EXPECT_EQ(SplitLines(dir_.Read("sbbs/node3/DOOR32.SYS"), 20).size(), 11u);
}

// ENiGMA's abracadabra entry: cmd, args with {dropFilePath}, cwd, on a new pty; DOOR32 as
// written and DOOR, which carries the same name, so it finds the same player; the art goes
// out in CP437 for ENiGMA to convert.
TEST_F(SysopGuide, EnigmaStdioEntryWithDoor32AndDoorSys) {
  const std::vector<std::string> entry = Recipe("enigma-stdio");
  EXPECT_EQ(Field(entry, "io"), "stdio");
  EXPECT_EQ(Field(entry, "dropFileType"), "DOOR32");
  const std::string cmd = Installed(Field(entry, "cmd"));
  const std::string cwd = Installed(Field(entry, "cwd"));
  const std::vector<std::string> args = ArgsArray(Field(entry, "args"));
  ASSERT_FALSE(args.empty());

  struct Case {
    const char* fixture;
    const char* written;
  };
  bool first = true;
  for (const Case& c : {Case{"enigma-0.5/door32.sys", "door32.sys"},
                        Case{"enigma-0.5/DOOR.SYS", "DOOR.SYS"}}) {
    SCOPED_TRACE(c.fixture);
    const std::string drop = Drop(c.fixture, std::string("enigma/drop/node1/") + c.written);
    std::vector<std::string> argv = {cmd};
    for (const std::string& a : args) argv.push_back(EnigmaArg(a, drop, 0));
    testing::DoorCall call = testing::StartDoor({.argv = argv, .cwd = cwd});
    std::string received;
    testing::CallOutcome out = PlayAndCheck(call.pid, call.caller_fd, false, &received);
    EXPECT_EQ(out.signedUp, first);
    first = false;
    EXPECT_NE(received.find('\xDB'), std::string::npos) << "CP437 blocks, unconverted";
  }
  EXPECT_EQ(StoredNames(ReadWhole(game_ + "/player.dat")),
            std::vector<std::string>{"Carl Caller"});
}

// ENiGMA's socket mode: its loopback server on {srvPort}, socat connecting to it and starting
// the door; the caller's bytes come over that connection.
TEST_F(SysopGuide, EnigmaSocketEntryThroughSocat) {
  const std::vector<std::string> entry = Recipe("enigma-socket");
  EXPECT_EQ(Field(entry, "io"), "socket");
  const std::string cmd = Installed(Field(entry, "cmd"));
  struct stat st {};
  if (stat(cmd.c_str(), &st) != 0) GTEST_SKIP() << cmd << " is not installed (make deps)";
  SeedPlayers({{"Carl Caller", "Carl"}});
  const std::string drop = Drop("enigma-0.5/door32.sys", "enigma/drop/node1/door32.sys");
  Listener server;
  std::vector<std::string> argv = {cmd};
  for (const std::string& a : ArgsArray(Field(entry, "args"))) {
    argv.push_back(Installed(EnigmaArg(a, drop, server.port)));
  }
  testing::DoorCall call =
      testing::StartDoor({.argv = argv, .cwd = Installed(Field(entry, "cwd"))});
  int conn = server.Accept(10000);
  ASSERT_GE(conn, 0) << "the door's side connects to {srvPort}";
  testing::CallOutcome out = PlayAndCheck(call.pid, conn, false);
  EXPECT_FALSE(out.signedUp);
  close(call.caller_fd);  // the pty ENiGMA started socat on

  // The caller hangs up at the main menu: ENiGMA closes its end; the door ends at once with
  // the drop file written back.
  struct stat before {};
  ASSERT_EQ(stat(drop.c_str(), &before), 0);
  call = testing::StartDoor({.argv = argv, .cwd = Installed(Field(entry, "cwd"))});
  conn = server.Accept(10000);
  ASSERT_GE(conn, 0);
  {
    ScriptedCaller caller(conn, false);
    out = testing::PlayCall(caller, {.hangUpAfter = 3});
    EXPECT_TRUE(out.hungUp && out.reachedMenu) << caller.received();
  }
  EXPECT_EQ(testing::WaitForDoor(call.pid, 5000), 0);
  close(call.caller_fd);
  struct stat after {};
  ASSERT_EQ(stat(drop.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written back";
  EXPECT_EQ(ReadWhole(game_ + "/PLIGHT.ERR"), "");
}

// The telnet test node: socat listening as the guide says (on a free port), the script as
// written, a telnet caller; the art arrives in UTF-8 for a Linux terminal.
TEST_F(SysopGuide, TelnetNodeWithSocat) {
  std::string listen = Installed(Joined(Recipe("telnet-listen")));
  std::vector<std::string> argv = Words(listen);
  struct stat st {};
  const std::string socat = "/usr/bin/" + argv[0];
  if (stat(socat.c_str(), &st) != 0) GTEST_SKIP() << "socat is not installed (make deps)";
  argv[0] = socat;
  SeedPlayers({{"Test Caller", "Tester"}});
  Script("srv/asphalt/telnet-node", Installed(Joined(Recipe("telnet-node"))));
  int port;
  {
    Listener probe;  // a port that was free a moment ago
    port = probe.port;
  }
  for (std::string& a : argv) ReplaceAll(a, "2323", std::to_string(port));
  testing::DoorCall socatCall =
      testing::StartDoor({.argv = argv, .cwd = dir_.path(), .streams = DoorLaunch::Streams::kNull});
  int fd = -1;
  for (int i = 0; i < 200 && fd < 0; ++i) {
    fd = ConnectTo(port);
    if (fd < 0) usleep(10000);
  }
  ASSERT_GE(fd, 0) << "socat listens";
  ScriptedCaller caller(fd, true);
  caller.Type("\xFF\xFD\x01\xFF\xFD\x03");  // DO ECHO, DO SUPPRESS-GO-AHEAD, as telnet answers
  testing::CallOutcome out = testing::PlayCall(caller, {});
  EXPECT_EQ(out.failure, "") << caller.received();
  EXPECT_FALSE(out.signedUp);
  EXPECT_TRUE(caller.ReadToEnd(5000)) << "the connection closes after the call";
  EXPECT_NE(caller.received().find("\xE2\x96\x88"), std::string::npos) << "a full block in UTF-8";
  EXPECT_EQ(caller.received().find('\xDB'), std::string::npos);
  kill(socatCall.pid, SIGTERM);
  testing::WaitForDoor(socatCall.pid, 5000);
  EXPECT_EQ(ReadWhole(game_ + "/PLIGHT.ERR"), "");
}

// Several nodes: both command lines at once, each on its own pty and drop file, one game.
TEST_F(SysopGuide, SeveralNodesAtOnce) {
  SeedPlayers({{"Carl Caller", "Carl"}, {"Dana Dialer", "Dana"}});
  std::vector<testing::DoorCall> calls;
  std::vector<std::string> drops;
  int n = 0;
  for (const std::string& line : Recipe("several-nodes")) {
    ++n;
    std::string l = line.substr(line.find(':') + 1);
    ReplaceAll(l, "/bbs/", dir_ / "bbs/");
    std::vector<std::string> w = Words(Installed(l));
    ASSERT_EQ(w.size(), 6u) << line;  // cd DIR && asphalt DROP /STDIO
    ASSERT_EQ(w[0], "cd");
    std::vector<std::string> lines = SplitLines(ReadFixture("enigma-0.5/door32.sys"), 11);
    if (n == 2) lines[5] = "Dana Dialer";
    lines[10] = std::to_string(n);
    std::string text;
    for (const std::string& x : lines) text += x + "\r\n";
    drops.push_back(w[4]);
    dir_.Write(w[4].substr(dir_.path().size() + 1), text);
    calls.push_back(testing::StartDoor(
        {.argv = {bin_ + "/" + w[3], w[4], w[5]}, .cwd = w[1]}));
  }
  ASSERT_EQ(calls.size(), 2u);
  // Both callers at the menu before either quits.
  std::vector<std::unique_ptr<ScriptedCaller>> callers;
  for (const auto& c : calls) callers.push_back(std::make_unique<ScriptedCaller>(c.caller_fd, false));
  for (auto& c : callers) {
    ASSERT_TRUE(c->WaitFor("\x1b[6n"));
    c->Type("\x1b[12;1R");
    ASSERT_TRUE(c->WaitFor("to Continue"));
    c->Type("\r");
    ASSERT_TRUE(c->WaitFor("hoice:")) << c->received();
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    callers[i]->Type("q");
    ASSERT_TRUE(callers[i]->WaitFor("Top Ten List?"));
    callers[i]->Type("n");
    callers[i]->ReadToEnd(5000);
    EXPECT_EQ(testing::WaitForDoor(calls[i].pid, 10000), 0);
  }
  EXPECT_EQ(ReadWhole(game_ + "/PLIGHT.ERR"), "");
  EXPECT_EQ(StoredNames(ReadWhole(game_ + "/player.dat")),
            (std::vector<std::string>{"Carl Caller", "Dana Dialer"}));
}

// A DOOR32.SYS naming the caller's socket, as Mystic and Talisman pass it: the run script and
// the Talisman script as written, the socket inherited, the door's own streams elsewhere.
TEST_F(SysopGuide, MysticAndTalismanWithTheSocketHandle) {
  SeedPlayers({{"Carl Caller", "Carl"}});
  Script("srv/asphalt/run", Installed(Joined(Recipe("run-script"))));
  std::string talisman = Installed(Joined(Recipe("talisman")));
  ReplaceAll(talisman, "/home/bbs/talisman", dir_ / "talisman");
  Script("srv/asphalt/run-talisman", talisman);

  for (const char* bbs : {"Mystic", "Talisman"}) {
    SCOPED_TRACE(bbs);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    std::vector<std::string> lines = SplitLines(ReadFixture("enigma-0.5/door32.sys"), 11);
    lines[0] = "2";
    lines[1] = std::to_string(sv[1]);
    std::string text;
    for (const std::string& x : lines) text += x + "\r\n";
    std::vector<std::string> argv;
    if (std::string(bbs) == "Mystic") {
      dir_.Write("mystic/temp3/door32.sys", text);
      std::string line = Joined(Recipe("mystic"));
      ReplaceAll(line, "/mystic/", dir_ / "mystic/");
      ReplaceAll(line, "%N", "3");
      argv = Words(Installed(line));
    } else {
      dir_.Write("talisman/temp/2/door32.sys", text);
      argv = {game_ + "/run-talisman", "2", std::to_string(sv[1])};
    }
    testing::DoorCall call = testing::StartDoor({.argv = argv,
                                                 .cwd = dir_.path(),
                                                 .streams = DoorLaunch::Streams::kNull,
                                                 .inherit = {sv[1]}});
    close(sv[1]);
    PlayAndCheck(call.pid, sv[0], true);
  }
}

// WWIV: the chain's Filename, %R the full path of DOOR.SYS, through the run script, on a pty.
TEST_F(SysopGuide, WwivChainThroughTheRunScript) {
  SeedPlayers({{"Carl Caller", "Carl"}});
  Script("srv/asphalt/run", Installed(Joined(Recipe("run-script"))));
  std::string command = Setting(Recipe("wwiv"), "Filename");
  const std::string drop = Drop("enigma-0.5/DOOR.SYS", "wwiv/e/1/temp/door.sys");
  ReplaceAll(command, "%R", drop);
  testing::DoorCall call =
      testing::StartDoor({.argv = Words(Installed(command)), .cwd = dir_.path()});
  PlayAndCheck(call.pid, call.caller_fd, false);
}

// A modem line: the second line of the serial recipe with a pty standing in for the device
// ASPHALT_DEVICE names; the door opens it itself, its own streams elsewhere.
TEST_F(SysopGuide, SerialLineThroughAsphaltDevice) {
  SeedPlayers({{"Carl Caller", "Carl"}});
  const std::vector<std::string> recipe = Recipe("serial");
  ASSERT_EQ(recipe.size(), 2u);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  // The door opens the device by this name. The test's own end stays open until the door has
  // it (on some systems the name goes away once no one holds the device).
  const std::string device = ttyname(slave);
  std::string line = recipe[1];
  ReplaceAll(line, "/dev/ttyUSB0", device);
  ReplaceAll(line, "/bbs/", dir_ / "bbs/");
  std::vector<std::string> w = Words(Installed(line));
  ASSERT_EQ(w.size(), 6u) << line;  // cd DIR && NAME=VALUE asphalt DROP
  Drop("enigma-0.5/DOOR.SYS", "bbs/node1/DOOR.SYS");  // line 1 COM1:
  testing::DoorCall call = testing::StartDoor({.argv = {bin_ + "/" + w[4], w[5]},
                                               .cwd = w[1],
                                               .streams = DoorLaunch::Streams::kNull,
                                               .env = {w[3]}});
  pollfd first{master, POLLIN, 0};
  ASSERT_EQ(poll(&first, 1, 10000), 1) << "the door talks on the line";
  close(slave);  // so that the line closes when the door lets go of it
  PlayAndCheck(call.pid, master, false);
}

// The guide's table of names: for each BBS and drop file, the captured file gives the name the
// table says, and that is the name the door keeps the player under.
TEST(SysopGuideNames, TableMatchesTheCapturedDropFiles) {
  std::istringstream in(ReadWhole(testing::SourceDir() + "/docs/sysop.md"));
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    // | BBS | drop file ... | where the name is | `name` |
    std::vector<std::string> cells;
    for (size_t at = 1, bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1) {
      std::string c = line.substr(at, bar - at);
      c.erase(0, c.find_first_not_of(' '));
      c.erase(c.find_last_not_of(' ') + 1);
      cells.push_back(c);
    }
    if (line.rfind("| ", 0) != 0 || cells.size() != 4) continue;
    const bool synchronet = cells[0] == "Synchronet 3.22";
    if (!synchronet && cells[0] != "ENiGMA½ 0.5") continue;
    ++rows;
    const std::string folder = synchronet ? "synchronet-3.22/" : "enigma-0.5/";
    std::string file = Words(cells[1])[0];
    const std::string name = cells[3].substr(1, cells[3].size() - 2);  // without backquotes
    if (!synchronet && file == "DOOR32.SYS") file = "door32.sys";
    SCOPED_TRACE(folder + file);
    FakeBbs bbs;
    bbs.cs.DropFilePath = bbs.Place(folder + file, file);
    if (file == "DOOR.SYS") ReadDoorSys(bbs.s);
    else if (file == "DORINFO1.DEF") ReadDorinfo(bbs.s);
    else ReadDoor32Sys(bbs.s);
    EXPECT_EQ(bbs.cs.UserName, name);
  }
  EXPECT_EQ(rows, 5);
}

}  // namespace
}  // namespace ak
