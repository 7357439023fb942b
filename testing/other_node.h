// Another node for lock tests: a child process that takes the whole-file write lock of a file,
// holds it for a while, writes its own bytes into the file and only then lets go. Anything
// that waits for the lock writes after it; anything that does not is overwritten by it.
#pragma once

#include <sys/types.h>

#include <string>

namespace ak::testing {

class OtherNode {
 public:
  // Returns once the child holds the lock on `path`. After `hold_ms` the child writes `bytes`
  // at `offset` and ends, which drops the lock.
  OtherNode(const std::string& path, long offset, const std::string& bytes, int hold_ms = 400);
  ~OtherNode();
  OtherNode(const OtherNode&) = delete;
  OtherNode& operator=(const OtherNode&) = delete;

  // Waits for the child; true when it took the lock and wrote its bytes.
  bool Finish();

 private:
  pid_t pid_ = -1;
};

}  // namespace ak::testing
