// Implements the private folders of the web views' data and cache.
#include "platform/linux/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace parlevo {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

bool makeFolders(const fs::path& folder) {
  struct stat info;
  if (lstat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (folder.has_parent_path() && folder.parent_path() != folder &&
      !makeFolders(folder.parent_path())) {
    return false;
  }
  return mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

}  // namespace

bool makePrivateFolder(const std::string& path) {
  if (!makeFolders(path) || chmod(path.c_str(), kFolderMode) != 0) return false;
  // The folder's own mode already keeps others out; its entries are fixed as far as
  // they stay put, since another instance of the game may be changing them right now.
  // Links are not followed: their targets are not ours to change.
  std::error_code failed;
  for (fs::recursive_directory_iterator it(path, failed), end; !failed && it != end;
       it.increment(failed)) {
    std::error_code gone;
    const fs::file_status status = it->symlink_status(gone);
    if (fs::is_directory(status)) {
      chmod(it->path().c_str(), kFolderMode);
    } else if (fs::is_regular_file(status)) {
      chmod(it->path().c_str(), kFileMode);
    }
  }
  return true;
}

bool makeEmptyPrivateFolder(const std::string& path) {
  // Best effort: another instance of the game may be emptying or filling it right now.
  std::error_code ignored;
  fs::remove_all(path, ignored);
  return makePrivateFolder(path);
}

bool makePrivateFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return false;
  const bool made = fchmod(fd, kFileMode) == 0;
  return close(fd) == 0 && made;
}

}  // namespace parlevo
