/*
 * Reads files through POSIX calls without state; a read that fails midway leaves its partial bytes
 * appended.
 */
#pragma once

#include "platform/files.h"

namespace parlevo {

class PosixFiles final : public Files {
 public:
  bool fileExistsAtPath(const std::string& path) const override;
  bool isReadableRegularFile(const std::string& path) const override;
  bool appendContents(const std::string& path, std::string& out) const override;
};

}  // namespace parlevo
