// Implements Files with stat and read; the whole file is read into the caller's
// buffer, which is sized once from the file's length.
#include "platform/linux/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parlevo {

bool PosixFiles::fileExistsAtPath(const std::string& path) const {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool PosixFiles::isReadableRegularFile(const std::string& path) const {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool PosixFiles::appendContents(const std::string& path, std::string& out) const {
  // A FIFO put in the file's place would otherwise wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  size_t start = out.size();
  out.resize(start + static_cast<size_t>(info.st_size));
  size_t done = 0;
  bool ok = true;
  while (done < static_cast<size_t>(info.st_size)) {
    ssize_t n = read(fd, out.data() + start + done, static_cast<size_t>(info.st_size) - done);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    done += static_cast<size_t>(n);
  }
  out.resize(start + done);
  close(fd);
  return ok;
}

}  // namespace parlevo
