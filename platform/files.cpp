#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/errors.h"

namespace ak {

namespace {

// Open-file-description locks belong to the descriptor, not the process: closing another
// descriptor of the same file elsewhere in the program does not drop them, and two
// descriptors in one process exclude each other. Across processes they meet classic
// fcntl locks.
#ifdef F_OFD_SETLKW
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kSetLockNoWait = F_OFD_SETLK;
#else
constexpr int kSetLockWait = F_SETLKW;
constexpr int kSetLockNoWait = F_SETLK;
#endif

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return b[i] == '\0';
}

// Names in `dir` equal to `name` without regard to case, sorted so the choice is stable.
std::vector<std::string> CaseMatchesIn(const std::string& dir, const std::string& name) {
  std::vector<std::string> found;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (!d) return found;
  while (dirent* e = readdir(d.get())) {
    if (SameIgnoringCase(name, e->d_name)) found.emplace_back(e->d_name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

void LockWhole(int fd, short type, const std::string& what) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  while (fcntl(fd, kSetLockWait, &fl) != 0) {
    if (errno != EINTR) ThrowErrno(errno, what);
  }
}

void UnlockWhole(int fd) {
  struct flock fl{};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fcntl(fd, kSetLockWait, &fl);
}

void WriteAll(int fd, const std::string& data, const std::string& what) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, what);
    }
    done += static_cast<size_t>(n);
  }
}

// Opening for writing: a missing directory is "path not found", not "file not found".
[[noreturn]] void ThrowCreateError(int err, const std::string& path) {
  if (err == ENOENT) throw RuntimeError(kErrPathNotFound, path + ": no such directory");
  ThrowErrno(err, path);
}

std::string DirName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr size_t kTempSuffix = 6;  // the XXXXXX of mkostemp

// ".<name>.XXXXXX" for a file called `name` (any letter case).
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  const size_t size = 1 + name.size() + 1 + kTempSuffix;
  if (entry.size() != size || entry[0] != '.' || entry[1 + name.size()] != '.') return false;
  return SameIgnoringCase(name, entry.substr(1, name.size()).c_str());
}

// A lock the writer of a temporary holds for as long as it lives: a kill -9 drops it.
bool TryLock(int fd, short type) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
#else
  return fcntl(fd, F_SETLK, &fl) == 0;
#endif
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `dir`/`entry` when no writer holds its lock and the name still is that file.
bool RemoveIfAbandoned(const std::string& dir, const std::string& entry) {
  const std::string path = Join(dir, entry);
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool removed = false;
  struct stat byFd, byName;
  if (fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode) && TryLock(fd, F_RDLCK) &&
      lstat(path.c_str(), &byName) == 0 && SameFile(byFd, byName)) {
    removed = unlink(path.c_str()) == 0;
  }
  close(fd);
  return removed;
}

int RemoveAbandonedIn(const std::string& dir, const std::string& name,
                      const std::string& keep = "") {
  std::vector<std::string> found;
  {
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return 0;
    while (dirent* e = readdir(d.get())) {
      if (IsTemporaryOf(e->d_name, name) && e->d_name != keep) found.emplace_back(e->d_name);
    }
  }
  int removed = 0;
  for (const std::string& entry : found) removed += RemoveIfAbandoned(dir, entry) ? 1 : 0;
  return removed;
}

}  // namespace

size_t FileNameStart(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

Files::Files(std::string base_dir) : base_(base_dir.empty() ? "." : std::move(base_dir)) {}

std::string Files::ResolvePath(const std::string& name) const {
  std::string p = name;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.erase(0, 2);
  }
  std::string cur;
  if (!p.empty() && p[0] == '/') {
    cur = "/";
  } else {
    cur = base_;
  }
  bool searching = true;  // stops at the first component that does not exist
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    std::string next = Join(cur, comp);
    if (searching && comp != ".." && !PathExists(next)) {
      std::vector<std::string> m = CaseMatchesIn(cur, comp);
      if (m.empty()) {
        searching = false;
      } else {
        next = Join(cur, m.front());
      }
    }
    cur = next;
  }
  return cur;
}

std::vector<std::string> Files::AllCaseMatches(const std::string& name) const {
  std::string resolved = ResolvePath(name);
  std::string dir = DirName(resolved);
  std::string base = BaseName(resolved);
  std::vector<std::string> out;
  for (const std::string& m : CaseMatchesIn(dir, base)) {
    std::string full = Join(dir, m);
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) out.push_back(full);
  }
  return out;
}

bool Files::Exists(const std::string& name) const {
  struct stat st;
  return stat(ResolvePath(name).c_str(), &st) == 0;
}

bool Files::IsRegularFile(const std::string& name) const {
  struct stat st;
  return stat(ResolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::CanOpenForReading(const std::string& name) const {
  // Non-blocking so that a FIFO or a device without a peer cannot hang the door.
  int fd = open(ResolvePath(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return ok;
}

std::optional<std::string> Files::Read(const std::string& name) const {
  std::string path = ResolvePath(name);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowErrno(errno, path);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      ThrowErrno(err, path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return out;
}

void Files::ReplaceWhole(const std::string& name, const std::string& data) const {
  std::string path = ResolvePath(name);
  // A symbolic link (a drop file the BBS keeps elsewhere) is followed, not replaced.
  struct stat lst;
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      path = real;
      free(real);
    }
  }
  struct stat old;
  bool had_old = stat(path.c_str(), &old) == 0;
  if (had_old && S_ISDIR(old.st_mode)) throw RuntimeError(kErrPathFileAccess, path + ": is a directory");

  std::string dir = DirName(path);
  const std::string pattern = Join(dir == "." ? "" : dir, "." + BaseName(path) + ".XXXXXX");
  std::string tmp;
  int fd = -1;
  // The temporary is locked for as long as this writer lives, so that a later rewrite can
  // tell one a killed writer left from one being written. Another writer's sweep may take
  // the new file in the moment before the lock; then it is made again.
  for (int attempt = 0; fd < 0; ++attempt) {
    tmp = pattern;
    fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) ThrowCreateError(errno, path);
    try {
      LockWhole(fd, F_WRLCK, tmp);
    } catch (...) {
      close(fd);
      unlink(tmp.c_str());
      throw;
    }
    struct stat mine, named;
    if (fstat(fd, &mine) == 0 && lstat(tmp.c_str(), &named) == 0 && SameFile(mine, named)) break;
    close(fd);
    fd = -1;
    if (attempt == 10) throw RuntimeError(kErrPathFileAccess, path + ": temporary file lost");
  }
  RemoveAbandonedIn(dir, BaseName(path), BaseName(tmp));
  bool renamed = false;
  try {
    mode_t mode;
    if (had_old) {
      mode = old.st_mode & 07777;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    if (fchmod(fd, mode) != 0) ThrowErrno(errno, tmp);
    WriteAll(fd, data, path);
    if (Sync(fd, tmp) != 0) ThrowErrno(errno, path);
    // Renamed while still locked, so no sweep can take it on the way.
    if (Rename(tmp, path) != 0) ThrowErrno(errno, path);
    renamed = true;
    const int written = fd;
    fd = -1;
    if (close(written) != 0) ThrowErrno(errno, path);
  } catch (...) {
    if (fd >= 0) close(fd);
    if (!renamed) unlink(tmp.c_str());
    throw;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    Sync(dfd, dir);
    close(dfd);
  }
}

int Files::Sync(int fd, const std::string& path) const {
  if (observer_) observer_("fsync " + path);
  return fsync(fd);
}

int Files::Rename(const std::string& from, const std::string& to) const {
  if (observer_) observer_("rename " + from + " " + to);
  return rename(from.c_str(), to.c_str());
}

int Files::RemoveAbandonedRewrites(const std::string& name) const {
  const std::string path = ResolvePath(name);
  return RemoveAbandonedIn(DirName(path), BaseName(path));
}

void Files::Append(const std::string& name, const std::string& data) const {
  std::string path = ResolvePath(name);
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) ThrowCreateError(errno, path);
  try {
    LockWhole(fd, F_WRLCK, path);
    WriteAll(fd, data, path);
  } catch (...) {
    close(fd);
    throw;
  }
  UnlockWhole(fd);
  if (close(fd) != 0) ThrowErrno(errno, path);
}

bool Files::Remove(const std::string& name) const {
  std::string path = ResolvePath(name);
  if (unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  ThrowErrno(errno, path);
}

// ---------------------------------------------------------------------------------------

RecordFile::~RecordFile() { Close(); }

RecordFile::RecordFile(RecordFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) {
  o.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

RecordFile RecordFile::Open(const Files& files, const std::string& name) {
  RecordFile f;
  f.path_ = files.ResolvePath(name);
  f.fd_ = open(f.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (f.fd_ < 0) ThrowCreateError(errno, f.path_);
  struct stat st;
  if (fstat(f.fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
    throw RuntimeError(kErrPathFileAccess, f.path_ + ": not a regular file");
  }
  return f;
}

int64_t RecordFile::Size() const {
  if (fd_ < 0) throw RuntimeError(kErrBadFileNumber, path_ + ": not open");
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowErrno(errno, path_);
  return st.st_size;
}

std::string RecordFile::ReadAt(int64_t offset, size_t n) const {
  if (fd_ < 0) throw RuntimeError(kErrBadFileNumber, path_ + ": not open");
  if (offset < 0) throw RuntimeError(kErrBadRecordNumber, path_ + ": negative offset");
  std::string out(n, '\0');
  size_t done = 0;
  while (done < n) {
    ssize_t r = pread(fd_, out.data() + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  out.resize(done);
  return out;
}

void RecordFile::WriteAt(int64_t offset, const std::string& data) const {
  if (fd_ < 0) throw RuntimeError(kErrBadFileNumber, path_ + ": not open");
  if (offset < 0) throw RuntimeError(kErrBadRecordNumber, path_ + ": negative offset");
  size_t done = 0;
  while (done < data.size()) {
    ssize_t r = pwrite(fd_, data.data() + done, data.size() - done,
                       static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    done += static_cast<size_t>(r);
  }
}

void RecordFile::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

RecordFile::Lock::Lock(const RecordFile& f, Mode mode) : fd_(f.fd_) {
  if (fd_ < 0) throw RuntimeError(kErrBadFileNumber, f.path_ + ": not open");
  LockWhole(fd_, mode == kShared ? F_RDLCK : F_WRLCK, f.path_);
}

RecordFile::Lock::~Lock() { UnlockWhole(fd_); }

// ---------------------------------------------------------------------------------------

NamedLock::NamedLock(const Files& files, const std::string& name) {
  std::string path = files.ResolvePath(name) + ".lck";
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) ThrowCreateError(errno, path);
  try {
    LockWhole(fd_, F_WRLCK, path);
  } catch (...) {
    close(fd_);
    throw;
  }
}

NamedLock::~NamedLock() {
  // Closing the descriptor drops the lock. The lock file stays: deleting it would let a
  // waiter lock a file that is already gone while a newcomer locks a fresh one.
  if (fd_ >= 0) close(fd_);
}

// ---------------------------------------------------------------------------------------

namespace {

// Byte 0 is every holder's; keys spread over the bytes after it.
constexpr off_t kKeyBytes = off_t{1} << 62;

int OpenLockFile(const Files& files, const std::string& name, std::string& path) {
  path = files.ResolvePath(name) + ".lck";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) ThrowCreateError(errno, path);
  return fd;
}

// false when another holder has a conflicting lock (with `wait` false).
bool LockRange(int fd, short type, off_t start, off_t len, bool wait, const std::string& what) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  while (fcntl(fd, wait ? kSetLockWait : kSetLockNoWait, &fl) != 0) {
    if (errno == EINTR) continue;
    if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
    ThrowErrno(errno, what);
  }
  return true;
}

}  // namespace

KeyLock::~KeyLock() {
  if (fd_ >= 0) close(fd_);  // drops the locks; the file stays (see NamedLock)
}

KeyLock::KeyLock(KeyLock&& o) noexcept : fd_(o.fd_), held_(o.held_) {
  o.fd_ = -1;
  o.held_ = false;
}

KeyLock& KeyLock::operator=(KeyLock&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) close(fd_);
    fd_ = o.fd_;
    held_ = o.held_;
    o.fd_ = -1;
    o.held_ = false;
  }
  return *this;
}

KeyLock KeyLock::Take(const Files& files, const std::string& name, uint64_t key) {
  std::string path;
  int fd = OpenLockFile(files, name, path);
  KeyLock lock;
  lock.fd_ = fd;  // closed (and so unlocked) by the destructor on every way out
  // Waits only for a tool holding the whole file, which holds it briefly.
  LockRange(fd, F_RDLCK, 0, 1, true, path);
  off_t byte = 1 + static_cast<off_t>(key % static_cast<uint64_t>(kKeyBytes - 1));
  lock.held_ = LockRange(fd, F_WRLCK, byte, 1, false, path);
  return lock;
}

KeyLock KeyLock::TakeWhole(const Files& files, const std::string& name) {
  KeyLock lock;
  std::string path = files.ResolvePath(name) + ".lck";
  // Not created: every holder of a key makes the file first, so where there is none, no key
  // is held (and a tool leaves no file of its own behind).
  lock.fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (lock.fd_ >= 0) {
    lock.held_ = LockRange(lock.fd_, F_WRLCK, 0, 0, false, path);
    return lock;
  }
  if (errno == ENOENT) {
    lock.held_ = true;
    return lock;
  }
  if (errno != EACCES && errno != EROFS) ThrowErrno(errno, path);
  // A lock file this user may only read (the BBS's user made it) cannot be locked, only
  // looked at: free when nobody holds any part of it.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowErrno(errno, path);
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
#ifdef F_OFD_GETLK
  int got = fcntl(fd, F_OFD_GETLK, &fl);
#else
  int got = fcntl(fd, F_GETLK, &fl);
#endif
  int err = errno;
  close(fd);
  if (got != 0) ThrowErrno(err, path);
  lock.held_ = fl.l_type == F_UNLCK;
  return lock;
}

}  // namespace ak
