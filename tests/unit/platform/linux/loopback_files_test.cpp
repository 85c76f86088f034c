// The loopback server in a child process with the usual limit of 1,024 open files,
// attacked from this process: it lives, pauses instead of spinning when it has no file
// descriptor left, and still answers a legitimate request. A process of its own, forked
// before any thread starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "loopback_client.h"
#include "platform/linux/glib_loopback_listener.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr rlim_t kChildFiles = 1024;
constexpr const char* kOutOfFiles = "Loopback listener out of file descriptors";

void writeNumber(int fd, long number) {
  (void)!write(fd, &number, sizeof number);
}

long readNumber(int fd) {
  long number = -1;
  return read(fd, &number, sizeof number) == sizeof number ? number : -1;
}

// The child's body: serves until told to quit, pumping its main queue, and on command
// takes every file descriptor it can get, gives one or all back, listens a second time,
// or counts its log lines.
int serveInChild(int commands, int replies) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = kChildFiles;
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) return 2;
  testing::FakePlatform fake;
  GlibLoopbackListener listener({32, 1000ms, 2000ms, 200ms});
  LoopbackHandler answering = [](const LoopbackRequest&) {
    return LoopbackAnswer{200, "answered", ""};
  };
  LoopbackListen listen = listener.listen(0, answering);
  // A call through the log before the descriptors run out: UndefinedBehaviorSanitizer's
  // first check of a dynamic type needs a pipe.
  fake.platform.log->write("child serving");
  writeNumber(replies, listen.server ? listen.server->port() : 0);
  std::vector<int> taken;
  long outOfFilesLines = 0;
  for (;;) {
    fake.mainQueue.runPending();
    for (const std::string& line : fake.log.take()) outOfFilesLines += line == kOutOfFiles;
    pollfd command{commands, POLLIN, 0};
    if (poll(&command, 1, 5) <= 0) continue;
    char what = 0;
    if (read(commands, &what, 1) != 1) return 1;  // the test went away
    switch (what) {
      case 't':
        for (int fd; (fd = dup(commands)) >= 0;) taken.push_back(fd);
        writeNumber(replies, static_cast<long>(taken.size()));
        break;
      case 'g':
        for (int fd : taken) close(fd);
        taken.clear();
        writeNumber(replies, 0);
        break;
      case 'l':
        writeNumber(replies, outOfFilesLines);
        break;
      case 'o':
        close(taken.back());
        taken.pop_back();
        writeNumber(replies, 0);
        break;
      case 's': {
        // A second server: 1 when it could not listen and said why.
        LoopbackListen another = listener.listen(0, answering);
        writeNumber(replies, !another.server && !another.error.empty());
        break;
      }
      default:
        listen.server.reset();
        writeNumber(replies, 0);
        return 0;
    }
  }
}

class ListenerChild {
 public:
  ListenerChild() {
    int commands[2];
    int replies[2];
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(replies, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) _exit(serveInChild(commands[0], replies[1]));
    close(commands[0]);
    close(replies[1]);
    commands_ = commands[1];
    replies_ = replies[0];
    port_ = static_cast<int>(readNumber(replies_));
  }
  ~ListenerChild() {
    if (pid_ > 0 && alive()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(commands_);
    close(replies_);
  }
  ListenerChild(const ListenerChild&) = delete;
  ListenerChild& operator=(const ListenerChild&) = delete;

  int port() const { return port_; }
  long ask(char command) {
    (void)!write(commands_, &command, 1);
    return readNumber(replies_);
  }
  bool alive() { return waitpid(pid_, &status_, WNOHANG) == 0; }
  // Its exit status once told to quit, or -1.
  int quit() {
    ask('q');
    if (waitpid(pid_, &status_, 0) != pid_) return -1;
    pid_ = 0;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  // Processor time used so far, user and system.
  std::chrono::milliseconds processorTime() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i >= 14) ticks += std::stol(field);
    }
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
  }
  size_t openFiles() const {
    auto folder = std::filesystem::path("/proc") / std::to_string(pid_) / "fd";
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  int commands_ = -1;
  int replies_ = -1;
  int port_ = 0;
};

// A browser's request, tried again while the server turns it away, until `wait` is over.
std::string legitimateAnswer(int port, std::chrono::seconds wait) {
  const std::string request =
      "GET /facebook/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  std::string answer;
  for (Clock::time_point end = Clock::now() + wait; Clock::now() < end;) {
    answer = testing::exchange(port, request, "127.0.0.1", 2s);
    if (testing::statusOf(answer) == 200) break;
    std::this_thread::sleep_for(50ms);
  }
  return answer;
}

// Enough descriptors in this process for the attack itself.
bool raiseOwnLimit(rlim_t files) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_max < files) return false;
  limit.rlim_cur = std::max(limit.rlim_cur, files);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

TEST(LoopbackFiles, HalfOpenConnectionsPastTheFileLimitLeaveTheProcessAnswering) {
  if (!raiseOwnLimit(1400)) GTEST_SKIP() << "this process may not open 1,400 files";
  ListenerChild child;
  ASSERT_GT(child.port(), 0);
  std::vector<int> halfOpen;
  for (int i = 0; i < 1100; ++i) {
    int fd = testing::connectTo(child.port(), "127.0.0.1", 5s);
    ASSERT_GE(fd, 0) << "connection " << i << " was not taken";
    halfOpen.push_back(fd);
  }
  EXPECT_TRUE(child.alive());
  EXPECT_LT(child.openFiles(), size_t{32 + 16});
  std::string answer = legitimateAnswer(child.port(), 15s);
  EXPECT_EQ(testing::statusOf(answer), 200);
  EXPECT_NE(answer.find("answered"), std::string::npos);
  for (int fd : halfOpen) close(fd);
  EXPECT_EQ(child.quit(), 0);
}

TEST(LoopbackFiles, OutOfFileDescriptorsItPausesLogsOnceAndThenServesAgain) {
  ListenerChild child;
  ASSERT_GT(child.port(), 0);
  ASSERT_GT(child.ask('t'), 900);
  // Not taken now, a burst of connections waits in the kernel's queue: none is dropped
  // and retried a second later.
  std::vector<int> queued;
  for (int i = 0; i < 100; ++i) {
    Clock::time_point start = Clock::now();
    int fd = testing::connectTo(child.port(), "127.0.0.1", 5s);
    EXPECT_GE(fd, 0);
    EXPECT_LT(Clock::now() - start, 500ms) << "connection " << i << " stalled";
    queued.push_back(fd);
  }
  std::chrono::milliseconds before = child.processorTime();
  std::this_thread::sleep_for(1s);
  EXPECT_LT(child.processorTime() - before, 200ms) << "it spins while it cannot accept";
  EXPECT_EQ(child.ask('l'), 1);
  for (int fd : queued) close(fd);
  child.ask('g');
  EXPECT_EQ(testing::statusOf(legitimateAnswer(child.port(), 15s)), 200);
  EXPECT_EQ(child.ask('l'), 1);
  EXPECT_EQ(child.quit(), 0);
}

TEST(LoopbackFiles, ListeningWithNoDescriptorLeftFailsInsteadOfEndingTheProcess) {
  // With one left, the socket gets it and the server's main context would have none.
  for (int left : {0, 1}) {
    ListenerChild child;
    ASSERT_GT(child.port(), 0);
    ASSERT_GT(child.ask('t'), 900);
    for (int i = 0; i < left; ++i) child.ask('o');
    EXPECT_EQ(child.ask('s'), 1) << left << " left";
    EXPECT_TRUE(child.alive()) << left << " left";
    child.ask('g');
    EXPECT_EQ(child.quit(), 0);
  }
}

}  // namespace
}  // namespace parlevo
