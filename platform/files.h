// File services. Names of the game's files are matched without regard to letter case, and
// paths may use '\' and a drive letter (see ResolvePath). Whole-file rewrites go through a
// temporary file and rename; shared files are locked with fcntl around read-modify-write.
// Failures throw RuntimeError with the error number of the errno.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ak {

class Files {
 public:
  // `base_dir` is where plain names live (the game directory; "." for the current one).
  explicit Files(std::string base_dir = ".");

  const std::string& base_dir() const { return base_; }

  // Maps a name or path to the one to open: '\' becomes '/', a leading "X:" drive letter is
  // dropped, relative paths are taken from base_dir, and each component is matched without
  // regard to letter case against what exists (exact match first). A component that does
  // not exist is kept as written, so the result can be used to create the file.
  std::string ResolvePath(const std::string& name) const;
  // Every existing file matching `name` in any letter case (for deleting all spellings).
  std::vector<std::string> AllCaseMatches(const std::string& name) const;

  bool Exists(const std::string& name) const;       // a file or directory
  bool IsRegularFile(const std::string& name) const;
  bool CanOpenForReading(const std::string& name) const;  // a directory is not

  // Whole contents; nullopt when missing. Other failures throw.
  std::optional<std::string> Read(const std::string& name) const;
  // Replaces the file whole through a temporary file and rename. The temporary file is
  // ".<name>.XXXXXX" beside it, locked while it is written; temporaries of the same name
  // that a killed writer left behind (no lock on them any more) are removed first.
  void ReplaceWhole(const std::string& name, const std::string& data) const;
  // Removes the temporaries an interrupted ReplaceWhole of `name` left behind (any letter
  // case of the name); a rewrite in progress keeps its own. Returns how many went.
  int RemoveAbandonedRewrites(const std::string& name) const;
  // Appends under an exclusive fcntl lock, creating the file when missing.
  void Append(const std::string& name, const std::string& data) const;
  // Removes the file; false when it did not exist.
  bool Remove(const std::string& name) const;

  // Sees the calls that make a rewrite durable, in order: "fsync <path>" and
  // "rename <from> <to>" (for tests of what reaches the disk when; empty to stop).
  void ObserveDurability(std::function<void(const std::string&)> observer) {
    observer_ = std::move(observer);
  }

 private:
  int Sync(int fd, const std::string& path) const;
  int Rename(const std::string& from, const std::string& to) const;

  std::string base_;
  std::function<void(const std::string&)> observer_;
};

// Where the file name of a path begins: after its last '/' or '\' (paths from a DOS
// configuration and from Linux alike), 0 when it has none.
size_t FileNameStart(std::string_view path);

// A file opened for random access (player.dat), with whole-file fcntl locks.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& o) noexcept;
  RecordFile& operator=(RecordFile&& o) noexcept;

  // Opens read-write, creating the file when missing.
  static RecordFile Open(const Files& files, const std::string& name);
  bool is_open() const { return fd_ >= 0; }
  int64_t Size() const;
  // Reads up to n bytes at offset; fewer at the end of the file.
  std::string ReadAt(int64_t offset, size_t n) const;
  void WriteAt(int64_t offset, const std::string& data) const;
  void Close();

  // A lock of the whole file for the life of the guard: shared for readers, who may read
  // side by side; exclusive for writers, who wait for every other holder.
  class Lock {
   public:
    enum Mode { kExclusive, kShared };
    explicit Lock(const RecordFile& f, Mode mode = kExclusive);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    int fd_;
  };

 private:
  int fd_ = -1;
  std::string path_;
};

// Exclusive fcntl lock on a named file (created when missing) for a read-modify-write of
// files that are replaced by rename: the lock is on a companion "<name>.lck".
class NamedLock {
 public:
  NamedLock(const Files& files, const std::string& name);
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

 private:
  int fd_ = -1;
};

// A lock held for a long time (a player's whole call) on one key among many, in the lock file
// "<name>.lck": each key has a byte of its own, so holders of different keys never wait for
// each other, and every holder also shares byte 0, so a tool that must not run beside any of
// them (TakeWhole) finds out without waiting. Dropped on destruction or when the process ends.
class KeyLock {
 public:
  KeyLock() = default;
  ~KeyLock();
  KeyLock(const KeyLock&) = delete;
  KeyLock& operator=(const KeyLock&) = delete;
  KeyLock(KeyLock&& o) noexcept;
  KeyLock& operator=(KeyLock&& o) noexcept;

  // Takes `key`'s lock without waiting for another holder of it (is_held() false then);
  // waits only while a TakeWhole guard is held. Throws when the lock file cannot be opened.
  static KeyLock Take(const Files& files, const std::string& name, uint64_t key);
  // The whole lock file, exclusively, without waiting: is_held() false while any key is held.
  // The file is not made: where there is none, no key is held and is_held() is true. One
  // this user may only read is looked at instead (is_held() true when no key is held).
  static KeyLock TakeWhole(const Files& files, const std::string& name);
  bool is_held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace ak
