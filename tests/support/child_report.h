#pragma once

#include <functional>
#include <string>

namespace parlevo::testing {

// Runs `child` in a forked copy of this process, which must end it by exiting; what it
// said through childSays, in order, with " (exit failed)" added unless it exited with
// status 0. For what a process does as it exits.
std::string childReport(const std::function<void()>& child);

// In the child: one byte for the parent, from any thread or exit handler.
void childSays(char what);

}  // namespace parlevo::testing
