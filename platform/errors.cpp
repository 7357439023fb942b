/*
 * Turns errno values into the door's error numbers and throws them as RuntimeError, with the
 * system's message appended to the detail.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace ak {

int ErrnoToErrorNumber(int err) {
  switch (err) {
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kErrPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL: return kErrBadFileName;
    case EIO: return kErrDeviceIoError;
    case EBADF: return kErrBadFileNumber;
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case ELOOP: return kErrPathFileAccess;
    // Any errno not listed, like the four above it, becomes path/file access error.
    default: return kErrPathFileAccess;
  }
}

void ThrowErrno(int err, const std::string& what) {
  // For example, ENOENT with "a.dat" throws number 53, with a detail of "a.dat: " followed by the
  // strerror text.
  throw RuntimeError(ErrnoToErrorNumber(err), what + ": " + std::strerror(err));
}

}  // namespace ak
