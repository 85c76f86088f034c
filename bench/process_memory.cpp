/*
 * Memory figures and parent links are parsed from the text files under /proc, with no state kept
 * between calls. One helper takes a keyed kB line, the other the name and parent from a stat line;
 * the public functions mostly choose the path and the key. A process can exit between being listed
 * and being read, so a read that finds nothing gives 0 or an empty name instead of an error.
 */
#include "process_memory.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace parlevo::bench {

namespace {

// The "<key>:  <n> kB" line of a /proc file, in bytes; 0 when absent.
uint64_t kilobyteField(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // The colon must follow the key directly, so "Pss" does not match a "Pss_Anon:" line.
    if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() &&
        line[key.size()] == ':') {
      return std::stoull(line.substr(key.size() + 1)) * 1024;
    }
  }
  return 0;
}

// The name and the parent from /proc/<pid>/stat; the name is in parentheses and may
// hold spaces or parentheses itself.
bool readStat(pid_t pid, std::string& name, pid_t& parent) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  // First "(" and last ")": "7 (a) b) S 1" gives the name "a) b" and leaves "S 1" for the state
  // and the parent.
  size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 2));
  char state;
  return static_cast<bool>(rest >> state >> parent);
}

}  // namespace

std::vector<pid_t> processTree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Entries such as "self" are not processes, and stoi would throw on them.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command;
    pid_t parent = 0;
    pid_t pid = std::stoi(name);
    if (readStat(pid, command, parent)) children.emplace(parent, pid);
  }
  std::vector<pid_t> tree{root};
  // The vector grows while it is walked, which an index survives and an iterator would not. The
  // root comes first, then its children, then theirs.
  for (size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  return tree;
}

uint64_t proportionalSetSize(pid_t pid) {
  return kilobyteField("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss");
}

int webProcessCount(const std::vector<pid_t>& processes) {
  int count = 0;
  for (pid_t pid : processes) {
    // The kernel keeps 15 bytes of "WebKitWebProcess".
    if (processName(pid).rfind("WebKitWebProces", 0) == 0) ++count;
  }
  return count;
}

std::string processName(pid_t pid) {
  std::string name;
  pid_t parent = 0;
  return readStat(pid, name, parent) ? name : std::string();
}

uint64_t residentSize() {
  return kilobyteField("/proc/self/status", "VmRSS");
}

uint64_t peakResidentSize() {
  return kilobyteField("/proc/self/status", "VmHWM");
}

void resetPeakResidentSize() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  // The write is buffered, so a refusal by the kernel shows in the stream state only after the
  // flush.
  out.flush();
  if (!out) throw std::runtime_error("this kernel does not reset the peak (clear_refs)");
}

}  // namespace parlevo::bench
