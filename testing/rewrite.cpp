/*
 * Fakes a crash in the middle of a rewrite. StartRewrite forks a child that makes a unique
 * ".<name>.XXXXXX" in dir, locks it whole-file, writes 9 bytes and sends the file name back
 * through a pipe, ending it with a newline. It then sleeps until killed. KillRewrite sends SIGKILL
 * and reaps the child.
 */
#include "testing/rewrite.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace ak::testing {

RewriteInProgress StartRewrite(const std::string& dir, const std::string& name) {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe");
  // mkostemp fills in the child's own copy of this pattern, so the parent learns the name only
  // through the pipe.
  std::string pattern = dir + "/." + name + ".XXXXXX";
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(ready[0]);
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
#ifdef F_OFD_SETLKW
    // An open-file-description lock is used where the platform defines one; otherwise a process
    // lock.
    if (fd < 0 || fcntl(fd, F_OFD_SETLKW, &fl) != 0) _exit(1);
#else
    if (fd < 0 || fcntl(fd, F_SETLKW, &fl) != 0) _exit(1);
#endif
    if (write(fd, "half a fi", 9) != 9) _exit(1);
    // Strips "dir/", so "/tmp/g/.x.Ab12Cd" becomes ".x.Ab12Cd\n".
    const std::string made = pattern.substr(dir.size() + 1) + "\n";
    if (write(ready[1], made.data(), made.size()) != static_cast<ssize_t>(made.size())) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  RewriteInProgress writer{pid, ""};
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') writer.temporary += c;
  close(ready[0]);
  // If the child exits before sending, read sees end of file at once and the name stays empty.
  if (writer.temporary.empty()) {
    KillRewrite(writer);
    throw std::runtime_error("the writer did not start");
  }
  return writer;
}

void KillRewrite(RewriteInProgress& writer) {
  // A repeated call is a no-op once pid is -1.
  if (writer.pid <= 0) return;
  kill(writer.pid, SIGKILL);
  int status;
  waitpid(writer.pid, &status, 0);
  writer.pid = -1;
}

}  // namespace ak::testing
