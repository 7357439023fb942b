// --help and --version of the three programs, as a sysop types them: a short text on standard
// output, exit status 0, and nothing in the directory touched (no questionnaire, no reset,
// no error page, no log).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

namespace fs = std::filesystem;

// Every file under the directory with its bytes and modification time.
std::map<std::string, std::string> Snapshot(const testing::TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(e.path(), dir.path()).string();
    struct stat st {};
    stat(e.path().c_str(), &st);
    files[name] = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                  ":" + (e.is_regular_file() ? dir.Read(name) : "<dir>");
  }
  return files;
}

TEST(HelpAndVersion, EachProgramAnswersAndTouchesNothing) {
  testing::TempDir dir;
  dir.Write("asphalt.cfg", "DOOR.SYS\r\nThe Board\r\nSam\r\nSysop\r\n20\r\n3\r\n3\r\n3\r\n3\r\n");
  dir.Write("DOOR.SYS", "COM1:\r\n");
  dir.Write("player.dat", std::string(150, 'p'));
  dir.Write("asphalt.BUL", "asphalt.BLT\r\n");
  dir.Write("wall.dat", "\"Razor\",\"hi\"\r\n");
  const std::map<std::string, std::string> before = Snapshot(dir);

  for (const char* program : {"asphalt", "asphset", "asphwipe"}) {
    const std::string path = testing::ProgramBesideTest(program);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path << " is missing: build every program";
    for (const char* arg : {"--help", "-h", "--version", "-V"}) {
      SCOPED_TRACE(std::string(program) + " " + arg);
      testing::ChildOptions options;
      // The door's usual first word comes before the question; a program that ran anyway
      // would get Enter and "y" answers to act on.
      options.args = std::string(program) == "asphalt"
                         ? std::vector<std::string>{"asphalt.cfg", arg}
                         : std::vector<std::string>{arg};
      testing::ChildResult r =
          testing::RunWithPipes(path, dir.path(), "y\n\n\n\n\n\n\n\n\n", options);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.err, "");
      if (arg[1] == 'V' || arg[2] == 'v') {
        EXPECT_EQ(r.out, std::string(program) + " (Asphalt Kings) 1.2\n");
      } else {
        EXPECT_EQ(r.out.rfind("Usage: " + std::string(program) + " ", 0), 0u) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "plain text";
        size_t start = 0;
        for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
          EXPECT_LT(end - start, 80u) << r.out.substr(start, end - start);
        }
        EXPECT_EQ(start, r.out.size()) << "ends with a line end";
        EXPECT_NE(r.out.find("See " + std::string(program) + "("), std::string::npos);
      }
      EXPECT_EQ(Snapshot(dir), before);
    }
  }
}

// On the sysop's terminal the door's local screen never starts for --help.
TEST(HelpAndVersion, TheDoorOnATerminalPrintsOnlyItsUsage) {
  testing::TempDir dir;
  testing::ChildOptions options;
  options.args = {"--help"};
  testing::ChildResult r =
      testing::RunOnPty(testing::ProgramBesideTest("asphalt"), dir.path(), "", options);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.rfind("Usage: asphalt ", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_TRUE(r.pty_line_mode_after);
  EXPECT_FALSE(dir.Exists("PLIGHT.ERR"));
}

}  // namespace
}  // namespace ak
