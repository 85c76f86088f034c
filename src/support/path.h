#pragma once

#include <string>

namespace parlevo {

// Joins a file name to a folder with exactly one "/" between them.
std::string appendPathComponent(const std::string& folder, const std::string& component);

}  // namespace parlevo
