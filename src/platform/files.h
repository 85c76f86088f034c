#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace parlevo {

// The file system, for the files a game hands over by path. Any thread.
class Files {
 public:
  virtual ~Files() = default;

  // True for a file or a folder.
  virtual bool fileExistsAtPath(const std::string& path) const = 0;

  // The length of a regular file; nothing for a folder or a file that is not there.
  virtual std::optional<uint64_t> fileSize(const std::string& path) const = 0;

  // Appends the whole file to `out`; false when it cannot be read (a folder, no access).
  virtual bool appendContents(const std::string& path, std::string& out) const = 0;
};

}  // namespace parlevo
