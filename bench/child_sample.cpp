/*
 * Runs one sample in a fresh process and carries its figures back as text over a pipe. The parent
 * side starts this same program with `--sample`, and the child side prints a line per figure that
 * the parent parses. Both sides must agree on the prefix and the line format.
 */
#include "child_sample.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <sstream>
#include <string>

#include "webkit_samples.h"

namespace parlevo::bench {

namespace {
constexpr const char* kPrefix = "figure";
}

std::optional<Figures> runChildSample(const std::string& name) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/proc/self/exe", "parlevo_webkit_bench", "--sample", name.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails; the parent takes 127 as a failed sample.
    _exit(127);
  }
  // While the parent holds a write end, read() would never see the end of the output.
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  // The plug-in's log lines go to standard error, so only ours are here.
  Figures figures;
  std::istringstream lines(text);
  for (std::string word, key; lines >> word;) {
    double value = 0;
    // "figure time 12.345" gives figures["time"] = 12.345; words before a prefix are skipped.
    if (word == kPrefix && lines >> key >> value) figures[key] = value;
  }
  if (!figures.contains("time")) return std::nullopt;
  return figures;
}

int reportSample(const std::string& name) {
  Sample sample = findSample(name);
  if (sample == nullptr) {
    std::fprintf(stderr, "no sample %s\n", name.c_str());
    return 2;
  }
  try {
    Figures figures = sample();
    if (figures.empty()) return 1;
    for (const auto& [key, value] : figures)
      std::printf("%s %s %.3f\n", kPrefix, key.c_str(), value);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return 1;
  }
}

}  // namespace parlevo::bench
