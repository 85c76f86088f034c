// The built plug-in on a session bus that takes the connection and never answers, as a
// stopped bus daemon does: each sharing export, the first to reach the bus in a fresh
// process, returns within a second with its "disabled" behaviour, and the bus is given
// up for the rest of the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "named_cases.h"
#include "sharing_desktop.h"

namespace parlevo::testing {
namespace {

using testing::PrintTo;

using namespace std::chrono_literals;

// A socket that accepts connections (the kernel does, up to its backlog) and never
// reads or answers.
class SilentBus {
 public:
  SilentBus() {
    path_ = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/silent-bus";
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    unlink(path_.c_str());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 16) != 0) {
      ADD_FAILURE() << "cannot listen on " << path_;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path_).c_str(), 1);
  }
  ~SilentBus() {
    close(fd_);
    unlink(path_.c_str());
  }
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

 private:
  std::string path_;
  int fd_ = -1;
};

struct ExportCase {
  const char* name;
  std::function<void(SharingPlugin&)> call;  // also checks a result it answers
  std::vector<std::string> lines;
};

// Runs `body` in a child process with a fresh plug-in; fails when the child fails or
// is still running after `limit` (then it is killed).
void inFreshProcess(const std::function<bool()>& body, std::chrono::seconds limit) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "still waiting after " << limit.count() << " s";
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed";
}

// Within a second, the outcome of a service that is not there.
bool answersDisabledInTime(const ExportCase& c) {
  LogCapture log;
  SharingPlugin plugin;
  const auto start = std::chrono::steady_clock::now();
  c.call(plugin);
  const auto took = std::chrono::steady_clock::now() - start;
  const bool quiet = plugin.pumpForMessages(1, 200ms).empty();
  const auto lines = log.take();
  if (took >= 1s) std::fprintf(stderr, "%s took %lld ms\n", c.name, (long long)(took / 1ms));
  return took < 1s && quiet && lines == c.lines && !::testing::Test::HasFailure();
}

class SilentBusExports : public ::testing::TestWithParam<ExportCase> {
 protected:
  SilentBus bus;
};

TEST_P(SilentBusExports, ReturnWithinASecondAsIfTheServiceWereMissing) {
  inFreshProcess([&] { return answersDisabledInTime(GetParam()); }, 10s);
}

INSTANTIATE_TEST_SUITE_P(
    EachExport, SilentBusExports,
    ::testing::Values(ExportCase{"fetch_accounts",
                                 [](SharingPlugin& p) {
                                   p.sharingFetchAccountsWithAccountType("google", nullptr);
                                 },
                                 {kAccountsDisabledLine}},
                      ExportCase{"signed_request",
                                 [](SharingPlugin& p) {
                                   p.sharingPerformRequestWithAccount(
                                       "google", "amy", "https://127.0.0.1:9/", 0, nullptr);
                                 },
                                 {kAccountsDisabledLine}},
                      ExportCase{"can_share",
                                 [](SharingPlugin& p) {
                                   EXPECT_EQ(p.sharingCanShareItems(R"(["hello"])",
                                                                    "org.freedesktop.portal.Email"),
                                             0);
                                 },
                                 {kSharesDisabledLine}},
                      ExportCase{"share",
                                 [](SharingPlugin& p) {
                                   p.sharingShareItems(R"(["hello"])",
                                                       "org.freedesktop.portal.Email");
                                 },
                                 {kSharesDisabledLine}}),
    testing::caseName);

// Given up once, the bus costs the later calls nothing: four exports, each of which
// would wait half a second again, fit in one second together.
TEST(SilentBus, IsGivenUpForTheRestOfTheRun) {
  SilentBus bus;
  inFreshProcess(
      [] {
        return answersDisabledInTime(
            {"all_four",
             [](SharingPlugin& p) {
               p.sharingFetchAccountsWithAccountType("google", nullptr);
               p.sharingPerformRequestWithAccount("google", "amy", "https://127.0.0.1:9/", 0,
                                                  nullptr);
               EXPECT_EQ(p.sharingCanShareItems(R"(["hello"])", "org.freedesktop.portal.Email"), 0);
               p.sharingShareItems(R"(["hello"])", "org.freedesktop.portal.Email");
             },
             {kAccountsDisabledLine, kAccountsDisabledLine, kSharesDisabledLine,
              kSharesDisabledLine}});
      },
      10s);
}

}  // namespace
}  // namespace parlevo::testing
