#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace parlevo::testing {

// Runs this test program again as a child with `arguments` and answers its exit
// status: 128 plus the signal for a child killed by one, 124 for a child still running
// after `limit` (then killed).
int runSelf(const std::vector<std::string>& arguments,
            std::chrono::seconds limit = std::chrono::seconds(20));

}  // namespace parlevo::testing
