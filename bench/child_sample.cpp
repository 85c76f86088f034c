#include "child_sample.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "webkit_samples.h"

namespace parlevo::bench {

namespace {
constexpr const char* kPrefix = "sample ";
}

double runChildSample(const std::string& name) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/proc/self/exe", "parlevo_webkit_bench", "--sample", name.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  size_t at = text.rfind(kPrefix);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return -1;
  return std::strtod(text.c_str() + at + std::char_traits<char>::length(kPrefix), nullptr);
}

int reportSample(const std::string& name) {
  Sample sample = findSample(name);
  if (sample == nullptr) {
    std::fprintf(stderr, "no sample %s\n", name.c_str());
    return 2;
  }
  try {
    double milliseconds = sample();
    if (milliseconds < 0) return 1;
    std::printf("%s%.3f\n", kPrefix, milliseconds);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return 1;
  }
}

}  // namespace parlevo::bench
