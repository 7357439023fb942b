// A writer caught in the middle of a whole-file rewrite, for tests of what a killed one
// leaves behind: a child process that has made and locked its temporary ".<name>.XXXXXX"
// beside the file, written part of it, and waits there.
#pragma once

#include <sys/types.h>

#include <string>

namespace ak::testing {

struct RewriteInProgress {
  pid_t pid = -1;
  std::string temporary;  // the temporary's file name (in the same folder as the file)
};

// Starts the writer for `dir`/`name`.
RewriteInProgress StartRewrite(const std::string& dir, const std::string& name);
// Ends the writer with kill -9, as a crash or a sysop would; its temporary stays behind.
void KillRewrite(RewriteInProgress& writer);

}  // namespace ak::testing
