#pragma once

#include <string>

namespace parlevo {

// The file system, for the files a game hands over by path. Any thread.
class Files {
 public:
  virtual ~Files() = default;

  // True for a file or a folder.
  virtual bool fileExistsAtPath(const std::string& path) const = 0;

  // A regular file (a link to one counts) that this user may read. Never opens the
  // path, so a FIFO cannot block it.
  virtual bool isReadableRegularFile(const std::string& path) const = 0;

  // Appends the whole file to `out`; false when it cannot be read (a folder, a FIFO,
  // no access). Never waits for a writer.
  virtual bool appendContents(const std::string& path, std::string& out) const = 0;
};

}  // namespace parlevo
