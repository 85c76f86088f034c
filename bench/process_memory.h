#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace parlevo::bench {

// Memory figures from /proc, in bytes.

// The process and all its descendants, found through each process's parent.
std::vector<pid_t> processTree(pid_t root);
// Proportional set size from /proc/<pid>/smaps_rollup; 0 for a process that is gone.
uint64_t proportionalSetSize(pid_t pid);
// How many of the processes are WebKit web processes.
int webProcessCount(const std::vector<pid_t>& processes);
// The command name the kernel keeps (15 bytes at most); empty for a process that is gone.
std::string processName(pid_t pid);

// This process's resident set (VmRSS) and its peak (VmHWM).
uint64_t residentSize();
uint64_t peakResidentSize();
// Sets the peak back to the current resident set (writes 5 to /proc/self/clear_refs);
// throws when the kernel refuses.
void resetPeakResidentSize();

}  // namespace parlevo::bench
