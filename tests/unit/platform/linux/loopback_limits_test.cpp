// What one loopback server holds at most, and for how long, driven over real sockets.
#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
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
using testing::connectTo;

// How long after `since` the peer closed the connection, or nothing if it still had not
// by `wait`. What it sends is read and dropped.
std::optional<Clock::duration> closedAfter(int fd, Clock::time_point since, Clock::duration wait) {
  char buffer[4096];
  while (Clock::now() < since + wait) {
    // Short waits of 10 ms let the loop check its deadline even when the peer stays silent.
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed.
    if (read(fd, buffer, sizeof buffer) <= 0) return Clock::now() - since;
  }
  return std::nullopt;
}

// In kilobytes, from /proc/self/status.
long memoryField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The colon keeps a name from matching a longer one that begins with it. `stol` skips the
    // padding before the number and stops at the unit after it.
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

class LoopbackLimitsTest : public ::testing::Test {
 protected:
  void listen(LoopbackLimits limits) {
    // The listener is a temporary that ends with this statement, so the server it returns has to
    // live on without it.
    LoopbackListen result = GlibLoopbackListener(limits).listen(0, [this](const LoopbackRequest&) {
      ++handled;
      return LoopbackAnswer{200, "ok", ""};
    });
    ASSERT_TRUE(result.server) << result.error;
    server = std::move(result.server);
    port = server->port();
  }
  // A request from a thread of its own while this one plays the main thread.
  int statusPumping(const std::string& request) {
    auto answer = std::async(std::launch::async, [this, request] {
      return testing::statusOf(testing::exchange(port, request));
    });
    while (answer.wait_for(1ms) != std::future_status::ready) fake.mainQueue.runPending();
    return answer.get();
  }

  testing::FakePlatform fake;
  std::unique_ptr<LoopbackServer> server;
  int port = 0;
  // Counted by the handler while the test thread runs the queue, and read on that same thread, so
  // it needs no lock.
  int handled = 0;
};

TEST_F(LoopbackLimitsTest, ConnectionsBeyondTheLimitAreClosedAtOnce) {
  listen({32, 60s, 60s, 200ms});
  std::vector<int> held;
  for (int i = 0; i < 32; ++i) held.push_back(connectTo(port));
  // The kernel can complete a connection before the server accepts it, so being over the limit
  // shows as a close and not as a failed connect.
  int extra = connectTo(port);
  ASSERT_GE(extra, 0);
  // Five seconds is far below the 60-second times set above, so a close within it comes from the
  // connection count.
  EXPECT_TRUE(closedAfter(extra, Clock::now(), 5s));
  close(extra);
  for (int fd : held) {
    pollfd open{fd, POLLIN, 0};
    // A closed connection would be readable at once, so zero means that it is still open and
    // silent.
    EXPECT_EQ(poll(&open, 1, 0), 0) << "one of the first 32 was closed";
  }
  // One that goes makes room for a request.
  close(held.back());
  // Removed from the list so that the final loop does not close the same descriptor twice.
  held.pop_back();
  int status = 0;
  // The server learns of the closed connection in its own time, so early attempts may still be
  // turned away.
  for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
    std::this_thread::sleep_for(10ms);
    status = statusPumping("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  }
  EXPECT_EQ(status, 200);
  for (int fd : held) close(fd);
}

TEST_F(LoopbackLimitsTest, ARequestNotInByItsTimesIsClosedHoweverSlowlyItArrives) {
  const LoopbackLimits limits{32, 400ms, 1000ms, 200ms};
  listen(limits);
  const std::string head = "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\n";
  // Sixty parts 50 ms apart take about 3 s, longer than either limit, so data is still arriving
  // when time runs out. The last case sends the head and 59 of the 100 announced body bytes, so
  // its request never completes.
  const struct {
    const char* name;
    std::vector<std::string> parts;  // sent 50 ms apart
    std::chrono::milliseconds limit;
  } cases[] = {
      {"nothing sent", {}, limits.headTime},
      {"a head a byte at a time", std::vector<std::string>(60, "X"), limits.headTime},
      {"a body a byte at a time",
       [&] {
         std::vector<std::string> parts{head};
         parts.resize(60, "b");
         return parts;
       }(),
       limits.requestTime},
  };
  for (const auto& c : cases) {
    int fd = connectTo(port);
    Clock::time_point connected = Clock::now();
    auto sending = std::async(std::launch::async, [fd, &c] {
      for (const std::string& part : c.parts) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the test process.
        if (send(fd, part.data(), part.size(), MSG_NOSIGNAL) < 0) return;
        std::this_thread::sleep_for(50ms);
      }
    });
    std::optional<Clock::duration> closed = closedAfter(fd, connected, c.limit + 2s);
    // The sender must be done before the descriptor is closed, since its number could be reused
    // for another file.
    sending.wait();
    close(fd);
    ASSERT_TRUE(closed) << c.name;
    // The server may start its clock slightly before `connected` is taken, hence the 20 ms of
    // slack.
    EXPECT_GE(*closed, c.limit - 20ms) << c.name;
  }
  fake.mainQueue.runPending();
  EXPECT_EQ(handled, 0);
}

TEST_F(LoopbackLimitsTest, AGibibyteBodyIsRefusedWithoutBeingHeld) {
  listen({});
  const std::string chunk(64 * 1024, 'a');
  const size_t total = size_t{1} << 30;
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  // Client and server share this process, so whatever the server holds of the body shows in these
  // figures.
  long before = memoryField("VmRSS");
  int fd = connectTo(port);
  std::string head =
      "POST /facebook/login HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(total) +
      "\r\n\r\n";
  ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  std::string answer;
  size_t sent = 0;
  // Stops sending once the head of an answer is in. The queue is not run here, so the refusal has
  // to come without the main thread.
  while (sent < total && answer.find("\r\n\r\n") == std::string::npos) {
    pollfd ready{fd, POLLIN | POLLOUT, 0};
    ASSERT_GT(poll(&ready, 1, 5000), 0);
    // Reading goes first, so an answer is noticed before more of the body is sent.
    if (ready.revents & POLLIN) {
      char buffer[4096];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    } else if (ready.revents & POLLOUT) {
      // MSG_DONTWAIT keeps a full socket buffer from blocking the loop, which would then never
      // read the answer. EAGAIN only sends it back to poll.
      ssize_t n =
          send(fd, chunk.data(), std::min(chunk.size(), total - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN) break;
      sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
  }
  close(fd);
  EXPECT_EQ(testing::statusOf(answer), 413);
  long peak = memoryField("VmHWM");
  // Allows 1,024 kB of growth against an announced body of 1,048,576 kB.
  EXPECT_LT(peak - before, 1024) << "kB more at the peak, after " << sent << " bytes";
  EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace parlevo
