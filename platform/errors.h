// Run-time errors carry the error numbers of the door's error table; a program end carries
// its exit code. Both are exceptions so that a whole call can run inside one test.
#pragma once

#include <stdexcept>
#include <string>

namespace ak {

// Error numbers used across the program.
enum ErrorNumber : int {
  kErrIllegalFunctionCall = 5,
  kErrOverflow = 6,
  kErrSubscriptOutOfRange = 9,
  kErrBadFileNumber = 52,
  kErrFileNotFound = 53,
  kErrDeviceIoError = 57,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadRecordNumber = 63,
  kErrBadFileName = 64,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, const std::string& detail)
      : std::runtime_error(detail), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// The exit status of a start-up that could not serve the caller at all (no configuration
// or drop file, one that cannot be read, a drop file of no known kind, no caller name), so
// that the BBS can log it. Every call that ran ends with 0.
constexpr int kExitCannotServe = 1;

// Thrown by the routines that end the program; main() returns code().
class ProgramExit {
 public:
  explicit ProgramExit(int code) : code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The one place where an errno value becomes an error number.
int ErrnoToErrorNumber(int err);

// Throws RuntimeError for errno `err`, naming `what` (usually a path) in the detail.
[[noreturn]] void ThrowErrno(int err, const std::string& what);

}  // namespace ak
