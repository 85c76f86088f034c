// Implements the combined trust on an anonymous memory file, named to libcurl through
// /proc/self/fd. libcurl 7.74 takes anchors only from files (no in-memory blob) and
// setting CURLOPT_CAINFO to the extra file alone would replace the system's bundle, so
// the two are joined: the system's bundle first, then the extra anchors. A memory file
// leaves nothing on disk, is readable through this process alone (and its user), and
// goes with the process. It is made again only when the extra file changes.
#include "platform/linux/curl_trust_bundle.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/files.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

// Where Debian, Fedora, openSUSE and Alpine keep the system's bundle.
constexpr std::array<const char*, 5> kSystemBundles = {
    "/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
    "/etc/ssl/ca-bundle.pem", "/etc/pki/tls/cacert.pem", "/etc/ssl/cert.pem"};

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

CurlTrustBundle::~CurlTrustBundle() {
  if (fd_ >= 0) close(fd_);
}

bool CurlTrustBundle::caFileFor(const std::string& extraFile, std::string& caFile) {
  caFile.clear();
  struct stat info;
  if (extraFile.empty() || stat(extraFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return true;
  }
  const bool same = fd_ >= 0 && extraFile == extraFile_ && info.st_dev == device_ &&
                    info.st_ino == inode_ && info.st_size == size_ &&
                    info.st_mtim.tv_sec == modified_.tv_sec &&
                    info.st_mtim.tv_nsec == modified_.tv_nsec;
  if (!same) {
    std::string extra;
    if (!platform().files->appendContents(extraFile, extra) || extra.empty()) return true;
    // With no bundle found, libcurl's built-in folder of anchors, which CURLOPT_CAINFO
    // leaves in place, still stands for the system's.
    std::string combined;
    if (systemBundle_.empty()) {
      for (const char* candidate : kSystemBundles) {
        if (platform().files->appendContents(candidate, combined)) break;
      }
    } else {
      platform().files->appendContents(systemBundle_, combined);
    }
    combined += "\n";
    combined += extra;
    const int fd = memfd_create("parlevo-trust", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (!writeAll(fd, combined)) {
      close(fd);
      return false;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    extraFile_ = extraFile;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    size_ = info.st_size;
    modified_ = info.st_mtim;
  }
  caFile = "/proc/self/fd/" + std::to_string(fd_);
  return true;
}

}  // namespace parlevo
