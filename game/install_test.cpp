// Installing: the three programs and asphalt-newgame to PREFIX/bin and the shipped data to
// PREFIX/share/asphalt under DESTDIR, then a game directory made from the installed data.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as bytes. A file that can't be opened reads as empty, which is why the source
// files are also checked to be non-empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// True only for an existing regular file with the owner's execute bit; a failed stat gives false.
bool Executable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

TEST(Install, ProgramsAndDataGoUnderDestdirAndPrefixAndMakeAGameDirectory) {
  const fs::path bin = fs::path(testing::ProgramBesideTest("asphalt")).parent_path();
  for (const char* p : {"asphalt", "asphset", "asphwipe", "asphsim"}) {
    ASSERT_TRUE(Executable((bin / p).string())) << p << " is missing: build every program first";
  }
  testing::TempDir tmp;
  testing::ChildOptions install;
  // Run through env so DESTDIR is set in cmake's environment. The build directory is the parent of
  // the programs' directory.
  install.args = {"DESTDIR=" + tmp / "stage", "cmake", "--install", bin.parent_path().string(),
                  "--prefix", "/opt/asphalt"};
  install.timeout_ms = 60000;
  testing::ChildResult r = testing::RunWithPipes("/usr/bin/env", tmp.path(), "", install);
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;

  // DESTDIR stages the install, so the prefix lands under the stage directory.
  const std::string prefix = tmp / "stage/opt/asphalt";
  for (const char* p : {"asphalt", "asphset", "asphwipe", "asphsim", "asphalt-newgame"}) {
    EXPECT_TRUE(Executable(prefix + "/bin/" + p)) << p;
  }
  EXPECT_EQ(tmp.Read("stage/opt/asphalt/share/man/man1/asphsim.1"),
            ReadFile(testing::SourceDir() + "/tools/asphsim/asphsim.1"));
  // Man pages in their sections, and the sysop's guide as documentation.
  const std::string source = testing::SourceDir();
  const std::pair<const char*, const char*> pages[] = {
      {"man/man6/asphalt.6", "/game/asphalt.6"},
      {"man/man1/asphset.1", "/tools/asphset/asphset.1"},
      {"man/man1/asphwipe.1", "/tools/asphwipe/asphwipe.1"},
      {"man/man1/asphalt-newgame.1", "/tools/newgame/asphalt-newgame.1"},
      {"doc/asphalt/sysop.md", "/docs/sysop.md"},
  };
  for (auto [installed, from] : pages) {
    EXPECT_EQ(tmp.Read("stage/opt/asphalt/share/" + std::string(installed)),
              ReadFile(source + from))
        << installed;
    // Guards the comparison above: two missing files would both read as empty and match.
    EXPECT_FALSE(ReadFile(source + from).empty()) << from;
  }
  const std::string data = testing::SourceDir() + "/data";
  // Every shipped data file must be installed unchanged under share/asphalt.
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(tmp.Read("stage/opt/asphalt/share/asphalt/" + name), ReadFile(e.path())) << name;
  }
  // The web page for the scores, apart from the game's data (it belongs on a web site).
  EXPECT_EQ(tmp.Read("stage/opt/asphalt/share/doc/asphalt/scores.html"),
            ReadFile(testing::SourceDir() + "/docs/scores.html"));

  // A new game directory; one that already has a (differently spelt) configuration keeps it.
  testing::TempDir games;
  // node2 already has the configuration, spelt in capitals. asphalt-newgame must neither add
  // asphalt.cfg there nor change this one.
  games.Write("node2/ASPHALT.CFG", "the sysop's own\r\n");
  for (const char* game : {"node1", "node2"}) {
    SCOPED_TRACE(game);
    testing::ChildOptions newgame;
    newgame.args = {games / game};
    r = testing::RunWithPipes(prefix + "/bin/asphalt-newgame", games.path(), "", newgame);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    for (const auto& e : fs::directory_iterator(data)) {
      const std::string name = e.path().filename().string();
      // README.md describes the data and is never copied into a game directory.
      if (name == "README.md" || (std::string(game) == "node2" && name == "asphalt.cfg")) {
        EXPECT_FALSE(games.Exists(std::string(game) + "/" + name)) << name;
        continue;
      }
      EXPECT_EQ(games.Read(std::string(game) + "/" + name),
                tmp.Read("stage/opt/asphalt/share/asphalt/" + name))
          << name;
    }
  }
  EXPECT_EQ(games.Read("node2/ASPHALT.CFG"), "the sysop's own\r\n");

  testing::ChildOptions none;
  r = testing::RunWithPipes(prefix + "/bin/asphalt-newgame", games.path(), "", none);
  // Without a directory argument, asphalt-newgame exits with status 2.
  EXPECT_EQ(r.exit_status, 2) << "usage without a directory";
}

}  // namespace
}  // namespace ak
