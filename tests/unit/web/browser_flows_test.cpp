#include "web/browser_flows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "support/url_query.h"
#include "web/loopback_pages.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;

// Says what happened to it, in order.
class RecordingFlow final : public BrowserFlow {
 public:
  std::string pageAddress(const std::string& answerAddress, const std::string& flowState) override {
    state = flowState;
    return "https://127.0.0.1:9/page?redirect_uri=" + answerAddress + "&state=" + flowState;
  }
  void answered(const BrowserAnswer& answer, const std::string& answerAddress) override {
    events.push_back("answered " + answeredAddress(answerAddress, answer));
  }
  void ended(BrowserFlowEnd end, const std::string& description) override {
    const char* names[] = {"not opened", "timed out", "replaced"};
    events.push_back(std::string(names[static_cast<int>(end)]) + " " + description);
  }
  std::string state;
  std::vector<std::string> events;
};

class BrowserFlowsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(flows.pendingCount(), 0u);
    EXPECT_FALSE(fake.loopback.listening());
    fake.mainQueue.drain();
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{});
  }

  std::shared_ptr<RecordingFlow> start(BrowserFlowKind kind = BrowserFlowKind::FacebookLogin) {
    auto flow = std::make_shared<RecordingFlow>();
    flows.start(kind, flow);
    return flow;
  }
  static LoopbackRequest post(const std::string& path, const std::string& query,
                              const std::string& fragment) {
    return {"POST", "127.0.0.1:29517", path, "",
            "query=" + urlEncodeValue(query) + "&fragment=" + urlEncodeValue(fragment)};
  }
  void timeOut() {
    fake.mainQueue.advance(300s);
    fake.mainQueue.drain();
  }

  testing::FakePlatform fake;
  BrowserFlows& flows = BrowserFlows::shared();
};

TEST_F(BrowserFlowsTest, TheFlowsPageGoesToTheBrowserWithTheAnswerAddressAndAFreshState) {
  auto flow = start();
  EXPECT_EQ(fake.loopback.ports, std::vector<int>{29517});
  EXPECT_EQ(flow->state.size(), 32u);
  EXPECT_EQ(fake.browser.urls,
            std::vector<std::string>{"https://127.0.0.1:9/page?redirect_uri=http://127.0.0.1:29517/"
                                     "facebook/login&state=" +
                                     flow->state});
  fake.browser.handOver();
  EXPECT_EQ(flow->events, std::vector<std::string>{});
  timeOut();
  EXPECT_EQ(flow->events, std::vector<std::string>{"timed out "});
}

TEST_F(BrowserFlowsTest, TheRelayPageThenTheOwnedPostAnswerAndTheListenerCloses) {
  auto flow = start();
  std::optional<LoopbackAnswer> relay =
      fake.loopback.request({"GET", "127.0.0.1:29517", "/facebook/login", "", ""});
  ASSERT_TRUE(relay);
  EXPECT_EQ(relay->status, 200);
  EXPECT_EQ(relay->html, loopback_pages::relay());
  std::optional<LoopbackAnswer> done = fake.loopback.request(
      post("/facebook/login", "", "access_token=T+1&expires_in=60&state=" + flow->state));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, 200);
  EXPECT_EQ(done->html, loopback_pages::returnToGame());
  EXPECT_EQ(flow->events, std::vector<std::string>{"answered http://127.0.0.1:29517/facebook/login"
                                                   "#access_token=T+1&expires_in=60&state=" +
                                                   flow->state});
  EXPECT_FALSE(fake.loopback.listening());
  fake.browser.handOver();
  timeOut();
  EXPECT_EQ(flow->events.size(), 1u);
}

TEST_F(BrowserFlowsTest, EveryOtherRequestGetsTheErrorPageAndChangesNothing) {
  auto login = start();
  auto dialog = start(BrowserFlowKind::FacebookDialog);
  const std::string state = login->state;
  struct Case {
    LoopbackRequest request;
    int status;
  };
  const Case cases[] = {
      {{"GET", "localhost:29517", "/facebook/login", "", ""}, 400},
      {{"GET", "127.0.0.1:1", "/facebook/login", "", ""}, 400},
      {{"GET", "", "/facebook/login", "", ""}, 400},
      {{"GET", "127.0.0.1:29517", "/", "", ""}, 404},
      {{"GET", "127.0.0.1:29517", "/facebook/login/", "", ""}, 404},
      {{"GET", "127.0.0.1:29517", "/twitter/callback", "oauth_token=x", ""}, 404},
      {{"PUT", "127.0.0.1:29517", "/facebook/login", "", ""}, 405},
      {post("/facebook/login", "", "access_token=T"), 403},
      {post("/facebook/login", "", "access_token=T&state=" + dialog->state), 403},
      {post("/facebook/login", "", "access_token=T&state=" + state.substr(1)), 403},
      {post("/facebook/login", "state=" + state, "access_token=T&state=" + state), 403},
      {post("/other", "", "access_token=T&state=" + state), 404},
  };
  for (const auto& c : cases) {
    std::optional<LoopbackAnswer> answer = fake.loopback.request(c.request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << c.request.method << " " << c.request.path;
    EXPECT_EQ(answer->html, loopback_pages::error());
  }
  EXPECT_EQ(flows.pendingCount(), 2u);
  EXPECT_EQ(login->events, std::vector<std::string>{});

  // Answered once, a second answer to the same address changes nothing either.
  auto answer = post("/facebook/login", "error=x&state=" + state, "");
  EXPECT_EQ(fake.loopback.request(answer)->status, 200);
  EXPECT_EQ(fake.loopback.request(answer)->status, 404);
  EXPECT_EQ(login->events.size(), 1u);
  timeOut();
  EXPECT_EQ(dialog->events, std::vector<std::string>{"timed out "});
}

TEST_F(BrowserFlowsTest, ANewFlowEndsThePendingOneOfItsKindOnly) {
  auto first = start();
  auto twitter = start(BrowserFlowKind::TwitterLogin);
  fake.mainQueue.advance(200s);
  auto second = start();
  EXPECT_EQ(first->events, std::vector<std::string>{"replaced "});
  EXPECT_EQ(fake.loopback.ports.size(), 1u);
  EXPECT_NE(second->state, first->state);
  fake.mainQueue.advance(100s);  // the first flow's time, not the second's
  fake.mainQueue.drain();
  EXPECT_EQ(twitter->events, std::vector<std::string>{"timed out "});
  EXPECT_EQ(second->events, std::vector<std::string>{});
  fake.mainQueue.advance(200s);
  fake.mainQueue.drain();
  EXPECT_EQ(second->events, std::vector<std::string>{"timed out "});
}

TEST_F(BrowserFlowsTest, TheTimeLimitComesFromTheSettingAndFreePortsWork) {
  fake.environment.values["PARLEVO_BROWSER_TIMEOUT"] = "5";
  fake.environment.values["PARLEVO_LOOPBACK_PORT"] = "0";
  auto flow = start(BrowserFlowKind::FacebookDialog);
  EXPECT_EQ(fake.browser.urls[0].find("http://127.0.0.1:49152/facebook/dialog&"), 38u);
  fake.mainQueue.advance(4999ms);
  fake.mainQueue.drain();
  EXPECT_EQ(flow->events, std::vector<std::string>{});
  fake.mainQueue.advance(1ms);
  fake.mainQueue.drain();
  EXPECT_EQ(flow->events, std::vector<std::string>{"timed out "});
}

TEST_F(BrowserFlowsTest, AListenerOrBrowserThatFailsEndsTheFlowWithWhy) {
  fake.loopback.failure = "Address already in use";
  auto unheard = start();
  EXPECT_EQ(unheard->events,
            std::vector<std::string>{"not opened the loopback address 127.0.0.1:29517 could not "
                                     "be opened: Address already in use"});
  EXPECT_TRUE(fake.browser.urls.empty());
  fake.loopback.failure.reset();

  auto unopened = start();
  fake.browser.handOver("xdg-open exited with status 4");
  EXPECT_EQ(unopened->events, std::vector<std::string>{"not opened xdg-open exited with status 4"});
}

TEST_F(BrowserFlowsTest, AForgottenFlowEndsSilently) {
  auto flow = start();
  flows.forget(flow.get());
  EXPECT_FALSE(fake.loopback.listening());
  fake.browser.handOver("xdg-open exited with status 1");
  timeOut();
  EXPECT_EQ(flow->events, std::vector<std::string>{});
}

}  // namespace
}  // namespace parlevo
