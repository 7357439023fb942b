/*
 * Tests for Files, RecordFile, NamedLock and KeyLock, run against real files in a fresh TempDir
 * for each test. Files are created with TempDir::Write and checked with its Read, Exists and "/"
 * path joining, so the outcome does not rest on the class under test. Lock tests probe from a
 * second open descriptor through CanLockNow, or from a second thread, because a lock the same
 * process already holds is otherwise invisible. Error cases compare RuntimeError::number() with
 * the project's error constants.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "testing/rewrite.h"
#include "testing/temp_dir.h"

namespace ak {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Sorted so the expected lists do not depend on the order the directory returns entries in;
// directory_iterator skips "." and ".." but lists hidden ".name" temporaries, so leftovers show
// up.
std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FilesTest, ResolvesNamesWithoutRegardToCase) {
  TempDir t;
  t.Write("BBS/Node1/door.sys", "x");
  t.Write("Player.Dat", "p");
  Files f(t.path());
  struct Case {
    std::string in, out;
  } cases[] = {
      {"player.dat", t / "Player.Dat"},
      {"PLAYER.DAT", t / "Player.Dat"},
      {"bbs\\NODE1\\DOOR.SYS", t / "BBS/Node1/door.sys"},
      {"c:bbs/node1/Door.Sys", t / "BBS/Node1/door.sys"},
      {"./bbs//node1/door.sys", t / "BBS/Node1/door.sys"},
      // Missing components are kept as written so the file can be created.
      {"NEW.DAT", t / "NEW.DAT"},
      {"bbs\\NODE2\\DOOR.SYS", t / "BBS/NODE2/DOOR.SYS"},
  };
  // Streaming c.in names the failing input, since every case runs in one loop.
  for (const Case& c : cases) EXPECT_EQ(f.ResolvePath(c.in), c.out) << c.in;

  // An absolute DOS path with a drive letter lands on the root of this machine.
  std::string dos = "C:" + t.path() + "\\bbs\\NODE1\\DOOR.SYS";
  // Turns the whole path into DOS form, for example a directory /t gives
  // "C:\t\bbs\NODE1\DOOR.SYS", so the drive is dropped and the absolute remainder still resolves.
  for (char& ch : dos) if (ch == '/') ch = '\\';
  EXPECT_EQ(f.ResolvePath(dos), t / "BBS/Node1/door.sys");
  EXPECT_EQ(f.Read(dos), "x");
}

TEST(FilesTest, ExactSpellingWinsAndAllSpellingsAreFound) {
  TempDir t;
  t.Write("wall.dat", "a");
  t.Write("WALL.DAT", "b");
  t.Write("Wall.Dat", "c");
  // Because this directory also matches "Wall.dat", AllCaseMatches must skip directories.
  fs::create_directory(t / "wall.DAT");  // a directory is not one of the files
  Files f(t.path());
  EXPECT_EQ(f.ResolvePath("WALL.DAT"), t / "WALL.DAT");
  EXPECT_EQ(f.ResolvePath("wall.dat"), t / "wall.dat");
  // The expected order is byte order, with uppercase sorting before lowercase.
  EXPECT_EQ(f.AllCaseMatches("Wall.dat"),
            (std::vector<std::string>{t / "WALL.DAT", t / "Wall.Dat", t / "wall.dat"}));
  EXPECT_TRUE(f.AllCaseMatches("nothing.dat").empty());
}

TEST(FilesTest, PlainNamesUseTheCurrentDirectoryByDefault) {
  Files f;
  EXPECT_EQ(f.base_dir(), ".");
  // With the default base, the result has no "./" prefix.
  EXPECT_EQ(f.ResolvePath("no-such-file-here.xyz"), "no-such-file-here.xyz");
}

TEST(FilesTest, ReadExistsAndOpenability) {
  TempDir t;
  t.Write("A.TXT", "hello\r\n\x1a");
  fs::create_directory(t / "SUB");
  Files f(t.path());
  // The CR LF and the 0x1a byte come back unchanged, so Read does no text conversion.
  EXPECT_EQ(f.Read("a.txt"), std::string("hello\r\n\x1a"));
  EXPECT_EQ(f.Read("b.txt"), std::nullopt);
  EXPECT_TRUE(f.Exists("a.TXT"));
  EXPECT_TRUE(f.Exists("sub"));
  EXPECT_FALSE(f.Exists("b.txt"));
  EXPECT_TRUE(f.IsRegularFile("A.txt"));
  EXPECT_FALSE(f.IsRegularFile("SUB"));
  EXPECT_TRUE(f.CanOpenForReading("a.txt"));
  EXPECT_FALSE(f.CanOpenForReading("sub"));
  EXPECT_FALSE(f.CanOpenForReading("b.txt"));
  try {
    // Read throws here because the directory exists; a missing name would give nullopt instead.
    f.Read("sub");
    FAIL() << "reading a directory";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrPathFileAccess);
  }
}

TEST(FilesTest, FifoIsOpenableWithoutHanging) {
  TempDir t;
  // A FIFO with no writer blocks a plain open for reading, so this test only finishes if
  // CanOpenForReading avoids that.
  ASSERT_EQ(mkfifo((t / "PIPE").c_str(), 0600), 0);
  Files f(t.path());
  EXPECT_TRUE(f.CanOpenForReading("pipe"));
}

TEST(FilesTest, ReplaceWholeKeepsTheSpellingAndModeAndLeavesNoTemporary) {
  TempDir t;
  t.Write("DOOR.SYS", "old contents that are longer");
  chmod((t / "DOOR.SYS").c_str(), 0640);
  Files f(t.path());
  f.ReplaceWhole("door.sys", "new");
  EXPECT_EQ(t.Read("DOOR.SYS"), "new");
  struct stat st;
  ASSERT_EQ(stat((t / "DOOR.SYS").c_str(), &st), 0);
  // Masking with 07777 keeps the permission and setuid bits and drops the file-type bits of
  // st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Empty data still creates the file, and the listing shows no ".name.XXXXXX" temporary left from
  // either rewrite.
  f.ReplaceWhole("fresh.bul", "");
  EXPECT_EQ(DirEntries(t.path()), (std::vector<std::string>{"DOOR.SYS", "fresh.bul"}));
}

TEST(FilesTest, ReplaceWholeSyncsTheWholeTemporaryFileBeforeTheRenameAndThenTheDirectory) {
  TempDir t;
  t.Write("DOOR.SYS", "old");
  Files f(t.path());
  std::vector<std::string> calls;
  std::string atSync;
  f.ObserveDurability([&](const std::string& call) {
    calls.push_back(call);
    // The first call is the fsync of the temporary, so its contents are read then, by the name
    // after the last '/'.
    if (calls.size() == 1) atSync = t.Read(call.substr(call.rfind('/') + 1));
  });
  f.ReplaceWhole("door.sys", "new contents");
  ASSERT_EQ(calls.size(), 3u);
  // Six is the length of "fsync ", so tmp is the temporary's full path.
  const std::string tmp = calls[0].substr(6);
  EXPECT_EQ(calls[0].substr(0, 6), "fsync ");
  // Eleven is the length of "/.DOOR.SYS.", the fixed part before the random suffix; the existing
  // spelling DOOR.SYS is used, not the requested door.sys.
  EXPECT_EQ(tmp.substr(0, t.path().size() + 11), t.path() + "/.DOOR.SYS.");
  EXPECT_EQ(atSync, "new contents") << "the data was written before the sync";
  EXPECT_EQ(calls[1], "rename " + tmp + " " + t.path() + "/DOOR.SYS");
  EXPECT_EQ(calls[2], "fsync " + t.path());
  EXPECT_EQ(t.Read("DOOR.SYS"), "new contents");
}

TEST(FilesTest, TemporariesAKilledWriterLeftGoWithTheNextRewriteOfThatFile) {
  TempDir t;
  t.Write("asphalt.BUL", "old");
  t.Write("wall.dat", "wall");
  testing::RewriteInProgress killed = testing::StartRewrite(t.path(), "asphalt.BUL");
  testing::RewriteInProgress killedLower = testing::StartRewrite(t.path(), "asphalt.bul");
  testing::RewriteInProgress otherFile = testing::StartRewrite(t.path(), "wall.dat");
  // Started last and not killed, so its writer still holds the lock on its temporary.
  testing::RewriteInProgress live = testing::StartRewrite(t.path(), "asphalt.BUL");
  testing::KillRewrite(killed);
  testing::KillRewrite(killedLower);
  testing::KillRewrite(otherFile);
  // Names that only look alike stay.
  t.Write(".asphalt.BUL.abc", "x");
  // Each differs from a real temporary: a three-letter suffix, another base name, or no leading
  // dot.
  t.Write(".asphalt.BULL.abcdef", "x");
  t.Write("asphalt.BUL.abcdef", "x");

  Files f(t.path());
  f.ReplaceWhole("asphalt.BUL", "new");
  EXPECT_EQ(t.Read("asphalt.BUL"), "new");
  EXPECT_FALSE(t.Exists(killed.temporary));
  EXPECT_FALSE(t.Exists(killedLower.temporary));
  EXPECT_TRUE(t.Exists(live.temporary)) << "a rewrite in progress keeps its temporary";
  EXPECT_EQ(t.Read(live.temporary), "half a fi");
  EXPECT_TRUE(t.Exists(otherFile.temporary)) << "another file's rewrite is not this one's";
  for (const char* alike : {".asphalt.BUL.abc", ".asphalt.BULL.abcdef", "asphalt.BUL.abcdef"}) {
    EXPECT_TRUE(t.Exists(alike)) << alike;
  }

  // Once its writer is gone, the asking for it removes it too.
  testing::KillRewrite(live);
  // Only the live rewrite, now killed, is left for asphalt.BUL; the uppercase argument still finds
  // it.
  EXPECT_EQ(f.RemoveAbandonedRewrites("ASPHALT.BUL"), 1);
  EXPECT_EQ(f.RemoveAbandonedRewrites("wall.dat"), 1);
  // A second call finds nothing because the first already removed the temporary.
  EXPECT_EQ(f.RemoveAbandonedRewrites("wall.dat"), 0);
  EXPECT_EQ(DirEntries(t.path()),
            (std::vector<std::string>{".asphalt.BUL.abc", ".asphalt.BULL.abcdef", "asphalt.BUL",
                                      "asphalt.BUL.abcdef", "wall.dat"}));
}

TEST(FilesTest, ReplaceWholeFollowsASymbolicLink) {
  TempDir t;
  t.Write("real/DOOR.SYS", "old");
  fs::create_symlink(t / "real/DOOR.SYS", t / "DOOR.SYS");
  Files f(t.path());
  f.ReplaceWhole("DOOR.SYS", "new");
  // The link stays a link, and the rename lands on its target in real/.
  EXPECT_TRUE(fs::is_symlink(t / "DOOR.SYS"));
  EXPECT_EQ(t.Read("real/DOOR.SYS"), "new");
}

TEST(FilesTest, FailedReplaceLeavesTheOldFileWhole) {
  TempDir t;
  t.Write("ASPHALT.BUL", "the old score list");
  Files f(t.path());
  // A file-size limit makes the write fail part way, as a full disk would.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the test
  // process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int number = 0;
  try {
    // 100000 bytes is far past the 4096-byte cap, so the write fails part way through.
    f.ReplaceWhole("asphalt.bul", std::string(100000, 'x'));
  } catch (const RuntimeError& e) {
    number = e.number();
  }
  // Limits and handler are restored before any expectation, so a failure cannot leave the rest of
  // the run capped.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(number, kErrDiskFull);
  EXPECT_EQ(t.Read("ASPHALT.BUL"), "the old score list");
  EXPECT_EQ(DirEntries(t.path()), (std::vector<std::string>{"ASPHALT.BUL"}));
}

TEST(FilesTest, WritingIntoAMissingDirectoryIsPathNotFound) {
  TempDir t;
  Files f(t.path());
  // Op 0 checks ReplaceWhole and op 1 checks Append, with the same missing "nodir".
  for (auto op : {0, 1}) {
    try {
      if (op == 0) f.ReplaceWhole("nodir\\DOOR.SYS", "x");
      else f.Append("nodir\\PLIGHT.ERR", "x");
      FAIL() << op;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrPathNotFound) << op;
    }
  }
}

TEST(FilesTest, AppendCreatesAndExtends) {
  TempDir t;
  Files f(t.path());
  f.Append("plight.err", "one\r\n");
  // Both spellings resolve to the file the first call created.
  f.Append("PLIGHT.ERR", "two\r\n");
  EXPECT_EQ(t.Read("plight.err"), "one\r\ntwo\r\n");
}

TEST(FilesTest, RemoveReportsWhetherTheFileWasThere) {
  TempDir t;
  t.Write("Wall.Dat", "x");
  Files f(t.path());
  EXPECT_TRUE(f.Remove("WALL.DAT"));
  EXPECT_FALSE(f.Remove("WALL.DAT"));
  EXPECT_FALSE(t.Exists("Wall.Dat"));
}

// True when another descriptor can take a lock of `type` on `path` right now.
bool CanLockNow(const std::string& path, short type = F_WRLCK) {
  // A fresh open gives a new open file description, whose lock is checked against every other
  // holder.
  int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  // The zeroed l_start and l_len cover the whole file.
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  // OFD locks belong to the open description, so they conflict even with locks this process holds
  // through other descriptors.
  bool ok = fcntl(fd, F_OFD_SETLK, &fl) == 0;
#else
  bool ok = fcntl(fd, F_SETLK, &fl) == 0;
#endif
  // Closing the descriptor drops any lock just taken, so the probe leaves nothing held.
  close(fd);
  return ok;
}

TEST(RecordFileTest, ReadsWritesAndLocks) {
  TempDir t;
  t.Write("Player.Dat", std::string(150, 'a'));
  Files f(t.path());
  RecordFile r = RecordFile::Open(f, "PLAYER.DAT");
  ASSERT_TRUE(r.is_open());
  EXPECT_EQ(r.Size(), 150);
  r.WriteAt(150, std::string(150, 'b'));
  EXPECT_EQ(r.Size(), 300);
  // Reading 4 bytes at 148 spans the join: two of the original 'a's and two of the 'b's written at
  // 150.
  EXPECT_EQ(r.ReadAt(148, 4), "aabb");
  // 290 + 150 passes the 300-byte end, so only the 10 remaining bytes come back.
  EXPECT_EQ(r.ReadAt(290, 150), std::string(10, 'b'));  // short at the end
  EXPECT_EQ(r.ReadAt(1000, 150), "");
  {
    RecordFile::Lock lock(r);
    EXPECT_FALSE(CanLockNow(t / "Player.Dat"));
  }
  EXPECT_TRUE(CanLockNow(t / "Player.Dat"));

  RecordFile moved = std::move(r);
  // A moved-from RecordFile is left closed.
  EXPECT_FALSE(r.is_open());
  EXPECT_EQ(moved.ReadAt(0, 1), "a");
  moved.Close();
  EXPECT_THROW(moved.ReadAt(0, 1), RuntimeError);
}

TEST(RecordFileTest, ReadersShareTheLockAndWritersExcludeThem) {
  TempDir t;
  t.Write("player.dat", std::string(150, 'a'));
  Files f(t.path());
  RecordFile r = RecordFile::Open(f, "player.dat");
  {
    RecordFile::Lock lock(r, RecordFile::Lock::kShared);
    EXPECT_TRUE(CanLockNow(t / "player.dat", F_RDLCK)) << "another reader goes on";
    EXPECT_FALSE(CanLockNow(t / "player.dat", F_WRLCK)) << "a writer waits";
  }
  {
    RecordFile::Lock lock(r, RecordFile::Lock::kExclusive);
    // An exclusive lock also shuts out readers.
    EXPECT_FALSE(CanLockNow(t / "player.dat", F_RDLCK));
  }
  EXPECT_TRUE(CanLockNow(t / "player.dat", F_WRLCK));
}

TEST(RecordFileTest, OpenCreatesAMissingFile) {
  TempDir t;
  Files f(t.path());
  RecordFile r = RecordFile::Open(f, "player.dat");
  EXPECT_EQ(r.Size(), 0);
  EXPECT_TRUE(t.Exists("player.dat"));
}

TEST(NamedLockTest, HoldsACompanionLockFile) {
  TempDir t;
  t.Write("WALL.DAT", "");
  Files f(t.path());
  {
    NamedLock lock(f, "wall.dat");
    // The lock file name is built from the existing spelling WALL.DAT, not the requested one.
    EXPECT_TRUE(t.Exists("WALL.DAT.lck"));
    EXPECT_FALSE(CanLockNow(t / "WALL.DAT.lck"));
  }
  EXPECT_TRUE(CanLockNow(t / "WALL.DAT.lck"));
}

TEST(KeyLockTest, OneHolderPerKeyAndNoneWhileTheWholeFileIsTaken) {
  TempDir t;
  Files f(t.path());
  {
    KeyLock first = KeyLock::Take(f, "player.dat", 7);
    ASSERT_TRUE(first.is_held());
    EXPECT_TRUE(t.Exists("player.dat.lck"));
    EXPECT_FALSE(KeyLock::Take(f, "player.dat", 7).is_held()) << "the same key is refused";
    // The other spelling resolves to the same lock file, yet key 8 has its own byte.
    KeyLock other = KeyLock::Take(f, "PLAYER.DAT", 8);
    EXPECT_TRUE(other.is_held()) << "another key goes on";
    EXPECT_FALSE(KeyLock::TakeWhole(f, "player.dat").is_held()) << "keys are held";

    KeyLock moved = std::move(first);
    EXPECT_FALSE(first.is_held());
    // The lock moves with the object, so key 7 stays held by moved.
    EXPECT_FALSE(KeyLock::Take(f, "player.dat", 7).is_held()) << "moved, still held";
  }
  EXPECT_TRUE(KeyLock::Take(f, "player.dat", 7).is_held()) << "dropped with its holder";
  KeyLock whole = KeyLock::TakeWhole(f, "player.dat");
  EXPECT_TRUE(whole.is_held());
  EXPECT_FALSE(CanLockNow(t / "player.dat.lck", F_RDLCK));
  // Assigning an empty KeyLock releases the whole-file lock.
  whole = KeyLock();
  // Keys at the ends of the range land on bytes of their own, never on the byte every holder
  // shares.
  for (uint64_t key : {uint64_t{0}, ~uint64_t{0}, uint64_t{1} << 62, (uint64_t{1} << 62) - 1}) {
    KeyLock a = KeyLock::Take(f, "player.dat", key);
    EXPECT_TRUE(a.is_held()) << key;
    // A second Take of the same key fails while a holds it, which shows the key got a byte of its
    // own.
    EXPECT_FALSE(KeyLock::Take(f, "player.dat", key).is_held()) << key;
  }
}

TEST(KeyLockTest, AKeyWaitsForTheWholeFileToBeLetGo) {
  TempDir t;
  Files f(t.path());
  // The temporary is dropped at the end of the statement; only the lock file it made remains.
  KeyLock::Take(f, "player.dat", 9);  // an earlier call made the lock file
  KeyLock whole = KeyLock::TakeWhole(f, "player.dat");
  ASSERT_TRUE(whole.is_held());
  // A thread, not a child process: a child would share the whole file's lock with us.
  std::atomic<int> outcome{-1};
  std::thread caller([&] { outcome = KeyLock::Take(f, "player.dat", 1).is_held() ? 1 : 0; });
  // After 200 ms an outcome still at -1 means Take is blocked waiting for the whole-file lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(outcome, -1) << "still waiting";
  // Releasing the whole file lets the waiting Take finish and report its key held.
  whole = KeyLock();
  caller.join();
  EXPECT_EQ(outcome, 1);
}

TEST(KeyLockTest, TakingTheWholeFileMakesNoLockFile) {
  TempDir t;
  Files f(t.path());
  // With no lock file, no key can be held, so TakeWhole reports success.
  EXPECT_TRUE(KeyLock::TakeWhole(f, "player.dat").is_held());
  EXPECT_FALSE(t.Exists("player.dat.lck")) << "no call has held a key here";
}

}  // namespace
}  // namespace ak
