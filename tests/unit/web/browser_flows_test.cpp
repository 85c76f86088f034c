/*
 * Exercises BrowserFlows::shared() against a fake platform, with no real browser, socket or clock.
 * Starting a flow opens the fake loopback listener and hands the fake browser a one-time address;
 * the tests then send the requests a browser would send and read the status, the page and the
 * events kept by RecordingFlow. Time moves only when a test advances and drains the fake main
 * queue. The BrowserFlows object is shared by the tests while the fake platform is new for each,
 * so a test has to bring its flows to an end before TearDown checks for leftovers.
 */
#include "web/browser_flows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "named_cases.h"
#include "support/url_query.h"
#include "web/loopback_pages.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace std::chrono_literals;

// Says what happened to it, in order.
class RecordingFlow final : public BrowserFlow {
 public:
  // Keeps the state so that a test can put it into an answer or look for it in a redirect. The
  // fixed text before the answer address is 38 characters long, a number one of the tests below
  // relies on.
  std::string pageAddress(const std::string& answerAddress, const std::string& flowState) override {
    state = flowState;
    return "https://127.0.0.1:9/page?redirect_uri=" + answerAddress + "&state=" + flowState;
  }
  void answered(const BrowserAnswer& answer, const std::string& answerAddress) override {
    events.push_back("answered " + answeredAddress(answerAddress, answer));
  }
  void ended(BrowserFlowEnd end, const std::string& description) override {
    // Indexed by the enumerator's value, so the order here must follow BrowserFlowEnd and a new
    // enumerator needs a name too. An empty description still leaves the space, hence "timed out "
    // in the expectations.
    const char* names[] = {"not opened", "timed out", "replaced"};
    events.push_back(std::string(names[static_cast<int>(end)]) + " " + description);
  }
  std::string state;
  std::vector<std::string> events;
};

class BrowserFlowsTest : public ::testing::Test {
 protected:
  // The order matters: the pending count is read before the clock moves, since advancing it could
  // end a flow that a test left close to its limit. Only after the linger time may the listener be
  // expected closed, and the log is read last so that it covers the drained work too.
  void TearDown() override {
    EXPECT_EQ(flows.pendingCount(), 0u);
    lingerPasses();
    EXPECT_FALSE(fake.loopback.listening());
    fake.mainQueue.drain();
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{});
  }

  std::shared_ptr<RecordingFlow> start(BrowserFlowKind kind = BrowserFlowKind::FacebookLogin) {
    auto flow = std::make_shared<RecordingFlow>();
    flows.start(kind, flow);
    return flow;
  }
  // Encodes the query and the fragment separately, so that an & or = inside one stays part of that
  // value and does not split the form body. The Host is the default port's, so a test that changes
  // the port cannot use this helper.
  static LoopbackRequest post(const std::string& path, const std::string& query,
                              const std::string& fragment) {
    return {"POST", "127.0.0.1:29517", path, "",
            "query=" + urlEncodeValue(query) + "&fragment=" + urlEncodeValue(fragment)};
  }
  // 300 seconds is the limit when PARLEVO_BROWSER_TIMEOUT is not set. It ends the waiting flows of
  // every kind, not just the latest one.
  void timeOut() {
    fake.mainQueue.advance(300s);
    fake.mainQueue.drain();
  }
  // The time an address keeps answering after its flow ended without an answer.
  void lingerPasses() {
    fake.mainQueue.advance(120s);
    fake.mainQueue.drain();
  }
  // The page the one-time address handed to the browser sends it to.
  std::string followLast() { return fake.loopback.follow(fake.browser.urls.back()); }

  testing::FakePlatform fake;
  // Outlives the fixture, unlike the fake above it, so a flow left pending would carry over into
  // the next test.
  BrowserFlows& flows = BrowserFlows::shared();
};

TEST_F(BrowserFlowsTest, TheBrowserGetsAOneTimeAddressThatSendsItToTheFlowsPage) {
  auto flow = start();
  EXPECT_EQ(fake.loopback.ports, std::vector<int>{29517});
  EXPECT_EQ(flow->state.size(), 32u);
  ASSERT_EQ(fake.browser.urls.size(), 1u);
  const std::string handedOver = fake.browser.urls[0];
  const std::string prefix = "http://127.0.0.1:29517/open/";
  ASSERT_EQ(handedOver.substr(0, prefix.size()), prefix);
  // What follows the prefix is 32 lowercase hex digits. It must differ from the state, so the
  // address given to the browser does not reveal the value that an answer has to carry.
  const std::string secret = handedOver.substr(prefix.size());
  EXPECT_EQ(secret.size(), 32u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(secret, flow->state);

  std::optional<LoopbackAnswer> redirect = fake.loopback.get(handedOver);
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->status, 303);
  EXPECT_EQ(redirect->location,
            "https://127.0.0.1:9/page?redirect_uri=http://127.0.0.1:29517/facebook/login&state=" +
                flow->state);
  // Used once: the same address again, or any other, sends nowhere.
  const std::string refused[] = {handedOver, prefix + std::string(32, '0'), prefix,
                                 prefix + secret.substr(1)};
  // Four refusals: the address already used, one of the right length that was not issued, one with
  // no secret, and one cut to 31 digits. Each gets the same error page and no location.
  for (const std::string& address : refused) {
    std::optional<LoopbackAnswer> again = fake.loopback.get(address);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 404) << address;
    EXPECT_EQ(again->location, "");
    EXPECT_EQ(again->html, loopback_pages::error());
  }
  // A hand-over without an error text counts as success. It neither answers nor ends the flow,
  // which goes on waiting until its time limit.
  fake.browser.handOver();
  EXPECT_EQ(flow->events, std::vector<std::string>{});
  timeOut();
  EXPECT_EQ(flow->events, std::vector<std::string>{"timed out "});
}

TEST_F(BrowserFlowsTest, AOneTimeAddressOnlyServesWhileItsFlowWaitsAndOnlyToAGet) {
  auto first = start();
  const std::string firstAddress = fake.browser.urls.back();
  auto second = start(BrowserFlowKind::TwitterLogin);
  const std::string secondAddress = fake.browser.urls.back();
  const size_t path = secondAddress.find("/open/");
  // A wrong method or a wrong Host is turned away without using up the address: following it
  // further down still reaches the second flow's page.
  EXPECT_EQ(fake.loopback.request({"POST", "127.0.0.1:29517", secondAddress.substr(path), "", ""})
                ->status,
            405);
  EXPECT_EQ(
      fake.loopback.request({"GET", "localhost:29517", secondAddress.substr(path), "", ""})->status,
      400);
  // The first address was not used yet, so the 404 comes from its flow being gone. The second
  // flow's address is unaffected.
  flows.forget(first.get());
  EXPECT_EQ(fake.loopback.get(firstAddress)->status, 404);
  EXPECT_NE(fake.loopback.follow(secondAddress).find("&state=" + second->state), std::string::npos);
  timeOut();
}

TEST_F(BrowserFlowsTest, TheRelayPageThenTheOwnedPostAnswerAndTheListenerCloses) {
  auto flow = start();
  std::optional<LoopbackAnswer> relay =
      fake.loopback.request({"GET", "127.0.0.1:29517", "/facebook/login", "", ""});
  ASSERT_TRUE(relay);
  EXPECT_EQ(relay->status, 200);
  EXPECT_EQ(relay->html, loopback_pages::relay());
  // The plus sign in the token has to come through unchanged, not as a space. The event below
  // shows the fragment put back behind a # on the answer address, with nothing added for the empty
  // query.
  std::optional<LoopbackAnswer> done = fake.loopback.request(
      post("/facebook/login", "", "access_token=T+1&expires_in=60&state=" + flow->state));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, 200);
  EXPECT_EQ(done->html, loopback_pages::returnToGame());
  EXPECT_EQ(flow->events, std::vector<std::string>{"answered http://127.0.0.1:29517/facebook/login"
                                                   "#access_token=T+1&expires_in=60&state=" +
                                                   flow->state});
  // Closed at once, because an answered flow does not linger and no other flow is waiting. The
  // late hand-over report and the passed time limit must then add no second event.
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
  // The first POST is accepted and ends the login; the repeat finds no flow at that path. It still
  // gets a 404 page, not a closed port, because the dialog keeps the listener open.
  EXPECT_EQ(fake.loopback.request(answer)->status, 200);
  EXPECT_EQ(fake.loopback.request(answer)->status, 404);
  EXPECT_EQ(login->events.size(), 1u);
  timeOut();
  EXPECT_EQ(dialog->events, std::vector<std::string>{"timed out "});
}

TEST_F(BrowserFlowsTest, ANewFlowEndsThePendingOneOfItsKindOnly) {
  auto first = start();
  auto twitter = start(BrowserFlowKind::TwitterLogin);
  // The clock reads 200 s when the second login starts. At 300 s the Twitter flow reaches its
  // limit while the second login has used only 100 s; at 500 s the second login ends as well.
  fake.mainQueue.advance(200s);
  auto second = start();
  EXPECT_EQ(first->events, std::vector<std::string>{"replaced "});
  // The second login and the Twitter flow share the listener that the first start opened, so only
  // one port was ever asked for.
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
  // Asked for port 0, the fake listener reports 49152, and the answer address must carry that
  // port, not the 0 from the setting. It starts at offset 38, right behind the fixed text from
  // pageAddress.
  EXPECT_EQ(followLast().find("http://127.0.0.1:49152/facebook/dialog&"), 38u);
  // The setting counts in seconds: at 4999 ms the flow still waits, and one more millisecond makes
  // the 5 s.
  fake.mainQueue.advance(4999ms);
  fake.mainQueue.drain();
  EXPECT_EQ(flow->events, std::vector<std::string>{});
  fake.mainQueue.advance(1ms);
  fake.mainQueue.drain();
  EXPECT_EQ(flow->events, std::vector<std::string>{"timed out "});
}

TEST_F(BrowserFlowsTest, AListenerOrBrowserThatFailsEndsTheFlowWithWhy) {
  // The listener fails inside start, so the event is there as soon as it returns and the browser
  // is not asked to open anything.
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
  // Both the failed hand-over and the time limit come after forget, and neither may reach the flow
  // any more.
  fake.browser.handOver("xdg-open exited with status 1");
  timeOut();
  EXPECT_EQ(flow->events, std::vector<std::string>{});
}

// How a flow ends without an answer; the late answer then is its own.
struct UnansweredEnd {
  const char* name;
  std::function<void(testing::FakePlatform&, const std::shared_ptr<RecordingFlow>&)> end;
  // Everything the flow may have heard by the end of the test, so it also proves that late
  // requests and late hand-overs added nothing.
  std::vector<std::string> events;
};

class AfterAnUnansweredEnd : public BrowserFlowsTest,
                             public ::testing::WithParamInterface<UnansweredEnd> {};

TEST_P(AfterAnUnansweredEnd, TheAddressAnswersLateArrivalsFor120SecondsAndChangesNothing) {
  auto flow = start();
  const std::string state = flow->state;
  GetParam().end(fake, flow);
  EXPECT_EQ(flows.pendingCount(), 0u);
  fake.mainQueue.advance(119s);
  fake.mainQueue.drain();
  ASSERT_TRUE(fake.loopback.listening());
  std::optional<LoopbackAnswer> relay =
      fake.loopback.request({"GET", "127.0.0.1:29517", "/facebook/login", "", ""});
  ASSERT_TRUE(relay);
  EXPECT_EQ(relay->status, 200);
  EXPECT_EQ(relay->html, loopback_pages::relay());
  // Once the flow has ended, a POST with the right state and one with no state both get 410; while
  // it waited, a missing state got 403.
  for (const std::string& fragment : {"access_token=T&state=" + state, std::string("x")}) {
    std::optional<LoopbackAnswer> late =
        fake.loopback.request(post("/facebook/login", "", fragment));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 410);
    EXPECT_EQ(late->html, loopback_pages::ended());
  }
  // Another kind's address did not linger.
  EXPECT_EQ(fake.loopback.request(post("/twitter/callback", "oauth_token=x", ""))->status, 404);
  while (!fake.browser.pending.empty()) fake.browser.handOver();
  // Completes 119 + 1 = 120 seconds after the end, when the listener must close. Hand-overs still
  // outstanding were reported just before, and they must not prolong the linger.
  fake.mainQueue.advance(1s);
  fake.mainQueue.drain();
  EXPECT_FALSE(fake.loopback.listening());
  EXPECT_EQ(flow->events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AfterAnUnansweredEnd,
    ::testing::Values(UnansweredEnd{"time_limit",
                                    [](testing::FakePlatform& fake, const auto&) {
                                      fake.mainQueue.advance(300s);
                                      fake.mainQueue.drain();
                                    },
                                    {"timed out "}},
                      UnansweredEnd{"forgotten",
                                    [](testing::FakePlatform&, const auto& flow) {
                                      // Ends the flow without an event, hence the empty list
                                      // below, yet its address lingers as in the other two cases.
                                      BrowserFlows::shared().forget(flow.get());
                                    },
                                    {}},
                      UnansweredEnd{"browser_failed",
                                    [](testing::FakePlatform& fake, const auto&) {
                                      fake.browser.handOver("xdg-open exited with status 1");
                                    },
                                    {"not opened xdg-open exited with status 1"}}),
    testing::caseName);

TEST_F(BrowserFlowsTest, AReplacedFlowsLateAnswerChangesNothingAndAnAnswerDoesNotCutTheLinger) {
  auto first = start();
  auto second = start();
  EXPECT_EQ(first->events, std::vector<std::string>{"replaced "});
  // The state picks the flow: the replaced one's gets 410 although a newer flow waits on the same
  // path, and the newer one's is still accepted afterwards.
  EXPECT_EQ(
      fake.loopback.request(post("/facebook/login", "", "access_token=T&state=" + first->state))
          ->status,
      410);
  EXPECT_EQ(second->events, std::vector<std::string>{});
  EXPECT_EQ(
      fake.loopback.request(post("/facebook/login", "", "error=x&state=" + second->state))->status,
      200);
  EXPECT_EQ(second->events.size(), 1u);
  EXPECT_TRUE(fake.loopback.listening());  // the first one's late answer may still come
  lingerPasses();
  EXPECT_FALSE(fake.loopback.listening());
  // One report for each of the two starts. Neither these nor the time limit may add to the single
  // answer.
  fake.browser.handOver();
  fake.browser.handOver();
  fake.mainQueue.advance(300s);
  fake.mainQueue.drain();
  EXPECT_EQ(second->events.size(), 1u);
}

}  // namespace
}  // namespace parlevo
