/*
 * Sends raw HTTP text from a client thread to a listening server, while the test thread plays the
 * main thread by running the fake platform's queue. A request travels from the socket into that
 * queue, the handler runs when the queue is pumped, and its LoopbackAnswer returns to the client
 * as response text. The tests compare that text and the requests stored in `seen`. Where the
 * connection itself should fail, the exchange runs without pumping.
 */
#include "platform/linux/glib_loopback_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fake_platform.h"
#include "loopback_client.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;

using testing::exchange;

class GlibLoopbackListenerTest : public ::testing::Test {
 protected:
  // Runs the exchange on a thread of its own while this one plays the main thread.
  std::string exchangePumping(const std::string& request) {
    // Read before the client starts, because a handler run by the loop below may reset `server`.
    // The client thread works on copies of the port and the request.
    int port = server->port();
    auto answer =
        std::async(std::launch::async, [port, request] { return exchange(port, request); });
    // Each pass waits up to 1 ms for the client and then runs what is queued, so 10,000 passes
    // give it about ten seconds. Waiting on the future alone would leave a queued request
    // unanswered.
    for (int i = 0; i < 10000 && answer.wait_for(1ms) != std::future_status::ready; ++i) {
      fake.mainQueue.runPending();
    }
    return answer.get();
  }
  void listen(LoopbackHandler handler) {
    // Port 0 lets the system pick a free port, which the tests read back through `server->port()`.
    LoopbackListen result = listener.listen(0, std::move(handler));
    ASSERT_TRUE(result.server) << result.error;
    server = std::move(result.server);
  }

  // Members are destroyed from the last to the first, so the server is gone before the listener
  // and the fake platform.
  testing::FakePlatform fake;
  GlibLoopbackListener listener;
  std::unique_ptr<LoopbackServer> server;
  std::vector<LoopbackRequest> seen;
  LoopbackHandler recording = [this](const LoopbackRequest& request) {
    seen.push_back(request);
    return LoopbackAnswer{201, "<p>é</p>", ""};
  };
};

TEST_F(GlibLoopbackListenerTest, TheHandlerAnswersOnTheMainThreadWithAnUncachedPage) {
  listen(recording);
  const std::string host = "127.0.0.1:" + std::to_string(server->port());
  std::string answer = exchangePumping("POST /facebook/login?a=%20b HTTP/1.1\r\nHost: " + host +
                                       "\r\nContent-Length: 7\r\nConnection: close\r\n\r\nx=1&y=2");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].host, host);
  EXPECT_EQ(seen[0].path, "/facebook/login");
  // The query arrives as sent: `%20` is not decoded to a space.
  EXPECT_EQ(seen[0].query, "a=%20b");
  EXPECT_EQ(seen[0].body, "x=1&y=2");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 201 Created");
  for (const char* header :
       {"Cache-Control: no-store\r\n", "Referrer-Policy: no-referrer\r\n",
        "Content-Type: text/html; charset=utf-8\r\n", "Connection: close\r\n"}) {
    EXPECT_NE(answer.find(header), std::string::npos) << header;
  }
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "<p>é</p>");
}

TEST_F(GlibLoopbackListenerTest, OnlyTheLoopbackAddressListens) {
  listen(recording);
  EXPECT_EQ(exchange(server->port(), "GET / HTTP/1.1\r\n\r\n", "127.0.0.2"), "");
  LoopbackListen again = listener.listen(server->port(), recording);
  EXPECT_EQ(again.server, nullptr);
  EXPECT_NE(again.error, "");
  EXPECT_TRUE(seen.empty());
}

TEST_F(GlibLoopbackListenerTest, ClosingInsideTheHandlerStillSendsItsAnswerThenFreesThePort) {
  listen([this](const LoopbackRequest&) {
    // Destroys the server while its own handler is still running. The lambda touches none of its
    // captures after this.
    server.reset();
    return LoopbackAnswer{200, "last", ""};
  });
  int port = server->port();
  std::string answer = exchangePumping("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "last");
  EXPECT_EQ(exchange(port, "GET / HTTP/1.1\r\n\r\n"), "");
  LoopbackListen reopened = listener.listen(port, recording);
  EXPECT_NE(reopened.server, nullptr) << reopened.error;
}

TEST_F(GlibLoopbackListenerTest, ARequestQueuedBeforeTheCloseIsRefusedWithoutTheHandler) {
  listen(recording);
  int port = server->port();
  auto answer = std::async(std::launch::async,
                           [port] { return exchange(port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n"); });
  // Waits until the request sits in the queue, without running it, so that the reset below falls
  // between queueing and handling.
  for (int i = 0; i < 10000 && fake.mainQueue.pendingCount() == 0; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  server.reset();
  fake.mainQueue.runPending();
  EXPECT_EQ(answer.get().substr(0, 12), "HTTP/1.1 503");
  EXPECT_TRUE(seen.empty());
}

TEST_F(GlibLoopbackListenerTest, ARedirectCarriesItsLocation) {
  listen([](const LoopbackRequest&) {
    return LoopbackAnswer{303, "", "https://www.example.com/dialog/oauth?a=1"};
  });
  std::string answer = exchangePumping("GET /go HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 303 See Other");
  EXPECT_NE(answer.find("\r\nLocation: https://www.example.com/dialog/oauth?a=1\r\n"),
            std::string::npos);
}

TEST_F(GlibLoopbackListenerTest, RequestsThatCouldNameAnotherHostAreRefusedWithoutTheHandler) {
  listen(recording);
  // The Host line carries the server's real address, so each refusal comes from the fault its case
  // names and not from a wrong port.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n";
  const struct {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"Host twice, the right one last",
       "GET /facebook/login HTTP/1.1\r\nHost: evil.example\r\n" + host + "\r\n", 400},
      {"no Host", "GET /facebook/login HTTP/1.1\r\n\r\n", 400},
      {"absolute form naming another host",
       "GET http://evil.example/facebook/login HTTP/1.1\r\n" + host + "\r\n", 400},
      {"a chunked body",
       "POST /facebook/login HTTP/1.1\r\n" + host +
           "Transfer-Encoding: chunked\r\n\r\n3\r\nx=1\r\n0\r\n\r\n",
       411},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::statusOf(exchangePumping(c.request)), c.status) << c.name;
  }
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace parlevo
