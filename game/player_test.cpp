/*
 * Tests the 150-byte player.dat record and the file-wide operations on it. The codec tests check
 * every field's bytes at its offset, and how text is cut and padded. The fixture tests write
 * records built from Sample() into a temporary directory, then count, search, check aliases, write
 * in place, append over a partial tail, wait on another node's lock, and let two forked processes
 * sign up at once.
 */
#include "game/player.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "testing/other_node.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

// Every field gets bytes unlike its neighbours', so a field at the wrong offset or in the wrong
// byte order shows: 0x01020304 must come out as 04 03 02 01, and the negatives (-2, -1, -300)
// check two's-complement encoding.
PlayerRecord Sample() {
  PlayerRecord r;
  r.RealName = "John Doe";
  r.PlayerAlias = "Razor";
  r.BbsUserRecord = 0x1234;
  r.BossVisitsLeft = 3;
  r.LastDate = "12-12-2026";
  r.Points = 0x01020304;
  r.PayoffTotal = -2;
  r.FightsLeft = 20;
  r.Health = 100;
  r.Money = 1000;
  r.RobberiesLeft = 5;
  r.Level = 10;
  r.GangMembers = 7;
  r.WeaponName = "Baseball Bat";
  r.WeaponNumber = 2;
  r.WeaponBuyBack = 150;
  r.AttackStrength = -1;
  r.ProtectionName = "Leather Jacket";
  r.ProtectionNumber = 1.5f;
  r.ProtectionBuyBack = 70000;
  r.DefensiveStrength = 300;
  r.KilledToday = "Y";
  r.BlackjackHandsLeft = 0x0102;
  r.VinnyTalksLeft = -300;
  return r;
}

// Values above 127, such as 0xFE, pass through the char cast as that byte.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}

TEST(PlayerRecordCodec, EveryFieldAtItsOffset) {
  std::string rec = EncodePlayerRecord(Sample());
  ASSERT_EQ(rec.size(), 150u);
  struct Field {
    size_t offset;
    std::string bytes;
  };
  // Each offset starts where the previous field's bytes stop (0, 30, 50, 52 ... 148), so a total
  // of 150 below means every byte is checked once. Floats are IEEE single precision in
  // little-endian order, e.g. 1.5f is 0x3FC00000.
  const Field fields[] = {
      {0, "John Doe                      "},
      {30, "Razor               "},
      {50, Bytes({0x34, 0x12})},
      {52, Bytes({3, 0})},
      {54, "12-12-2026"},
      {64, Bytes({4, 3, 2, 1})},
      {68, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {72, Bytes({20, 0})},
      {74, Bytes({100, 0})},
      {76, Bytes({0xE8, 0x03, 0, 0})},
      {80, Bytes({5, 0})},
      {82, Bytes({10, 0})},
      {84, Bytes({7, 0})},
      {86, "Baseball Bat         "},
      {107, Bytes({0, 0, 0, 0x40})},  // 2.0f
      {111, Bytes({150, 0, 0, 0})},
      {115, Bytes({0xFF, 0xFF})},
      {117, "Leather Jacket    "},
      {135, Bytes({0, 0, 0xC0, 0x3F})},  // 1.5f
      {139, Bytes({0x70, 0x11, 0x01, 0})},
      {143, Bytes({0x2C, 0x01})},
      {145, "Y"},
      {146, Bytes({2, 1})},
      {148, Bytes({0xD4, 0xFE})},
  };
  size_t covered = 0;
  for (const Field& f : fields) {
    EXPECT_EQ(rec.substr(f.offset, f.bytes.size()), f.bytes) << "offset " << f.offset;
    covered += f.bytes.size();
  }
  EXPECT_EQ(covered, 150u);
  EXPECT_EQ(DecodePlayerRecord(rec), Sample());
}

TEST(PlayerRecordCodec, TextIsCutToWidthAndTrailingBlanksDropOnRead) {
  PlayerRecord r = Sample();
  r.RealName = std::string(35, 'N');
  r.WeaponName = "A Very Long Weapon Name Indeed";
  r.KilledToday = "";
  std::string rec = EncodePlayerRecord(r);
  EXPECT_EQ(rec.substr(0, 30), std::string(30, 'N'));
  EXPECT_EQ(rec.substr(86, 21), "A Very Long Weapon Na");
  EXPECT_EQ(rec[145], ' ');
  PlayerRecord back = DecodePlayerRecord(rec);
  EXPECT_EQ(back.WeaponName, "A Very Long Weapon Na");
  EXPECT_EQ(back.KilledToday, "");
  // A short (damaged) record reads as blanks rather than past its end.
  PlayerRecord shortRec = DecodePlayerRecord(rec.substr(0, 40));
  EXPECT_EQ(shortRec.PlayerAlias, "Razor");
  // Money sits at offset 76, past the 40 bytes given, so it reads as four blank bytes of 0x20.
  EXPECT_EQ(shortRec.Money, 0x20202020);
}

class PlayerFileTest : public ::testing::Test {
 protected:
  // Each record is Sample() with only name and alias changed; the whole file is replaced, and tail
  // is appended raw to leave a partial record at the end.
  void Store(std::initializer_list<std::pair<const char*, const char*>> namesAndAliases,
             const std::string& tail = "") {
    std::string data;
    for (auto [name, alias] : namesAndAliases) {
      PlayerRecord r = Sample();
      r.RealName = name;
      r.PlayerAlias = alias;
      data += EncodePlayerRecord(r);
    }
    dir.Write("player.dat", data + tail);
  }
  RecordFile Open() { return RecordFile::Open(files, "player.dat"); }

  // dir is declared before files because members are built in declaration order, and files needs
  // dir's path.
  testing::TempDir dir;
  Files files{dir.path()};
};

TEST_F(PlayerFileTest, MissingFileIsCreatedEmpty) {
  RecordFile f = Open();
  EXPECT_EQ(CountPlayers(f), 0);
  EXPECT_EQ(SearchPlayer(f, 0, "John Doe"), 0);
  EXPECT_TRUE(dir.Exists("player.dat"));
}

TEST_F(PlayerFileTest, SearchMatchesTheWholeNameOnly) {
  Store({{"Alice Cooper", "Vamp"}, {"Al", "Short"}, {"john doe", "Jd"}, {"JOHN DOE", "Jd2"}});
  RecordFile f = Open();
  int32_t n = CountPlayers(f);
  ASSERT_EQ(n, 4);
  struct Case {
    const char* name;
    int32_t record;
  };
  const Case cases[] = {
      {"Al", 2},             // not Alice Cooper's record
      {"AL  ", 2},           // trailing blanks and case do not matter
      {"Cooper", 0},         // part of a name is not the name
      {"Alice", 0},
      {"John Doe", 3},       // the first of two equal names
      {"alice cooper", 1},
      {" Al", 0},            // leading blanks do count
  };
  // Each search returns the first whole-name match among records 1 to n, ignoring case and
  // trailing blanks.
  for (const Case& c : cases) EXPECT_EQ(SearchPlayer(f, n, c.name), c.record) << c.name;
}

TEST_F(PlayerFileTest, CallerNameIsCutToTheWidthOfRealName) {
  std::string longName = "Bartholomew Fitzgerald Montgomery III";  // 37 characters
  Store({{"Someone Else", "X"}, {longName.c_str(), "Monty"}});
  RecordFile f = Open();
  // Only 30 of the stored 37 characters are kept, and the caller's name is cut to the same width
  // before comparing.
  EXPECT_EQ(SearchPlayer(f, 2, longName), 2);
  // The stored 30 characters end in a blank; the cut caller's name matches them too.
  std::string name29 = "Bartholomew Fitzgerald Montgo";
  // Stored, this becomes name29 plus one blank, which reads back as name29; the caller's name29 +
  // " other" is cut to the same 30 characters, and its trailing blank is ignored.
  Store({{(name29 + " tail").c_str(), "A"}});
  RecordFile g = Open();
  EXPECT_EQ(SearchPlayer(g, 1, name29 + " other"), 1);
}

TEST_F(PlayerFileTest, PartialLastRecordIsNotCountedAndIsOverwrittenByAppend) {
  Store({{"One", "First"}, {"Two", "Second"}}, "garbage");
  RecordFile f = Open();
  EXPECT_EQ(CountPlayers(f), 2);
  PlayerRecord r = Sample();
  r.RealName = "Three";
  r.PlayerAlias = "Third";
  {
    RecordFile::Lock lock(f);
    // The 7 bytes of garbage make 307, which still counts as 2 records; the append goes to record
    // 3 at byte 300, over the garbage, so the size is exactly 450.
    EXPECT_EQ(AppendPlayerLocked(f, r), 3);
  }
  EXPECT_EQ(f.Size(), 450);
  EXPECT_EQ(ReadPlayer(f, 3), r);
  EXPECT_EQ(SearchPlayer(f, 3, "three"), 3);
}

TEST_F(PlayerFileTest, AliasContainmentTest) {
  Store({{"A", "Razor"}, {"B", "Night Owl"}});
  RecordFile f = Open();
  struct Case {
    const char* candidate;
    bool taken;
  };
  // A candidate is taken when it appears anywhere in a stored alias, ignoring case: "raz", "ZOR"
  // and "owl" are parts of aliases, while "Nightowl" lacks the blank of "Night Owl". The empty
  // string is part of every string, so it is taken even with no records.
  const Case cases[] = {
      {"Razor", true}, {"raz", true},   {"ZOR", true},     {"Razor1", false},
      {"owl", true},   {"Owls", false}, {"Nightowl", false}, {"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(AliasInUse(f, 2, c.candidate), c.taken) << c.candidate;
  RecordFile empty = RecordFile::Open(files, "none.dat");
  EXPECT_TRUE(AliasInUse(empty, 0, ""));
  EXPECT_FALSE(AliasInUse(empty, 0, "Anyone"));
}

TEST_F(PlayerFileTest, WriteReplacesOneRecordInPlace) {
  Store({{"One", "First"}, {"Two", "Second"}, {"Three", "Third"}});
  RecordFile f = Open();
  PlayerRecord r = ReadPlayer(f, 2);
  r.Money = 99999;
  WritePlayer(f, 2, r);
  EXPECT_EQ(f.Size(), 450);
  EXPECT_EQ(ReadPlayer(f, 2).Money, 99999);
  EXPECT_EQ(ReadPlayer(f, 1).RealName, "One");
  EXPECT_EQ(ReadPlayer(f, 3).RealName, "Three");
  try {
    WritePlayer(f, 0, r);
    FAIL() << "record 0 accepted";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrBadRecordNumber);
  }
}

TEST_F(PlayerFileTest, WriteWaitsWhileAnotherNodeHoldsTheLock) {
  Store({{"One", "First"}, {"Two", "Second"}});
  RecordFile f = Open();
  PlayerRecord mine = ReadPlayer(f, 2);
  mine.Money = 11111;
  PlayerRecord theirs = mine;
  theirs.Money = 22222;
  // The other node writes record 2 at the end of its lock; a write that waits comes after.
  testing::OtherNode other(dir / "player.dat", kPlayerRecordSize, EncodePlayerRecord(theirs));
  WritePlayer(f, 2, mine);
  ASSERT_TRUE(other.Finish());
  EXPECT_EQ(ReadPlayer(f, 2).Money, 11111);
  EXPECT_EQ(ReadPlayer(f, 1).RealName, "One");
}

TEST_F(PlayerFileTest, TwoNodesSigningUpAtOnceLoseNobody) {
  constexpr int kEach = 100;
  int gate[2];
  // The pipe is a gate: each child blocks reading it until the parent closes both ends, when read
  // returns end of file and both start together.
  ASSERT_EQ(pipe(gate), 0);
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      // Without closing its own copy of the write end, the pipe would stay open and this child's
      // read would never return.
      close(gate[1]);
      char c;
      (void)!read(gate[0], &c, 1);  // both start when the gate closes
      int bad = 0;
      for (int i = 0; i < kEach; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "%c%03d", 'A' + k, i);
        PlayerRecord r = Sample();
        r.RealName = std::string("Caller ") + tag;
        r.PlayerAlias = tag;
        RecordFile f = RecordFile::Open(files, "player.dat");
        if (SignUpPlayer(f, r) == 0) ++bad;
      }
      _exit(bad == 0 ? 0 : 1);
    }
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RecordFile f = Open();
  // 200 records of 150 bytes means no sign-up was lost or overwritten; the sets below show that
  // all names and aliases are distinct.
  ASSERT_EQ(f.Size(), 200 * 150);
  std::set<std::string> names, aliases;
  for (int32_t n = 1; n <= 200; ++n) {
    PlayerRecord r = ReadPlayer(f, n);
    names.insert(r.RealName);
    aliases.insert(r.PlayerAlias);
  }
  EXPECT_EQ(names.size(), 200u);
  EXPECT_EQ(aliases.size(), 200u);
  // The alias test runs under the same lock: a taken alias is refused.
  PlayerRecord again = Sample();
  // "a042" is "A042" in another case, so the containment check refuses it and the file keeps its
  // size.
  again.PlayerAlias = "a042";
  EXPECT_EQ(SignUpPlayer(f, again), 0);
  EXPECT_EQ(f.Size(), 200 * 150);
}

}  // namespace
}  // namespace ak
