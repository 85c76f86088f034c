/*
 * Queries pass to std::filesystem with an error code, so a path that can't be examined gives false
 * instead of an exception.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"

namespace parlevo::testing {

// The real file system: tests make their files in a temporary folder.
class FakeFiles final : public Files {
 public:
  bool fileExistsAtPath(const std::string& path) const override {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
  }
  bool isReadableRegularFile(const std::string& path) const override {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
  }
  // Adds after what `out` already holds; a folder or missing path leaves it untouched.
  bool appendContents(const std::string& path, std::string& out) const override {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    out.append(std::istreambuf_iterator<char>(in), {});
    // Buffer iterators don't change the stream's state, so a failed open still shows here.
    return static_cast<bool>(in) || in.eof();
  }
};

}  // namespace parlevo::testing
