#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <utility>

namespace parlevo {

// The CA file libcurl verifies peers against: the system's anchors and the extra ones
// of the host settings, in one file. Used by one thread only.
class CurlTrustBundle {
 public:
  // `systemBundle`: the system's PEM bundle (libcurl's built-in one), or empty to look
  // in the usual places.
  explicit CurlTrustBundle(std::string systemBundle) : systemBundle_(std::move(systemBundle)) {}
  ~CurlTrustBundle();
  CurlTrustBundle(const CurlTrustBundle&) = delete;
  CurlTrustBundle& operator=(const CurlTrustBundle&) = delete;

  // The file to name as CURLOPT_CAINFO for these extra anchors; empty when libcurl's
  // own trust stands as it is (no extra file, or one that cannot be read). False when
  // the combined file cannot be made; nothing may then be sent.
  bool caFileFor(const std::string& extraFile, std::string& caFile);

 private:
  std::string systemBundle_;
  // What the current combined file was made from.
  std::string extraFile_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  off_t size_ = -1;
  timespec modified_{};
  int fd_ = -1;
};

}  // namespace parlevo
