/*
 * Cuts the folder's trailing slashes before joining: "a//" and "b" give "a/b".
 */
#include "support/path.h"

namespace parlevo {

std::string appendPathComponent(const std::string& folder, const std::string& component) {
  if (folder.empty()) return component;
  size_t end = folder.find_last_not_of('/');
  // The folder is slashes only, so the root remains.
  if (end == std::string::npos) return "/" + component;
  return folder.substr(0, end + 1) + "/" + component;
}

}  // namespace parlevo
