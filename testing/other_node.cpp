/*
 * Gives a lock test a competing writer: the constructor forks a child that takes a whole-file
 * write lock, then returns only after the child reports through a pipe that it holds it. The child
 * sleeps for hold_ms, writes its bytes at the offset and exits, and exiting releases the lock.
 * Finish reaps the child once; the destructor calls it.
 */
#include "testing/other_node.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace ak::testing {

OtherNode::OtherNode(const std::string& path, long offset, const std::string& bytes,
                     int hold_ms) {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ready[0]);
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
    // A zeroed flock has l_start 0 and l_len 0, which covers the whole file however long it grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLKW blocks while anyone else holds a conflicting lock.
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    usleep(static_cast<useconds_t>(hold_ms) * 1000);
    ssize_t n = pwrite(fd, bytes.data(), bytes.size(), offset);
    _exit(n == static_cast<ssize_t>(bytes.size()) ? 0 : 2);  // the lock goes with the process
  }
  close(ready[1]);
  char c;
  ssize_t got = read(ready[0], &c, 1);
  close(ready[0]);
  // A child that failed to lock exits without writing. Its pipe end then closes and read returns
  // 0. Finish runs here because a throwing constructor never reaches the destructor.
  if (got != 1) {
    Finish();
    throw std::runtime_error("the other node could not lock " + path);
  }
}

OtherNode::~OtherNode() { Finish(); }

bool OtherNode::Finish() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t done = waitpid(pid_, &status, 0);
  // Resetting pid_ makes a second Finish return false instead of waiting again.
  pid_ = -1;
  return done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ak::testing
