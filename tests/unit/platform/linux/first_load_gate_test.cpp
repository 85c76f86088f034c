/*
 * Checks a gate that lets one load at a time go to an origin the web process has not yet shown,
 * and holds the others back. A load starts through the callback given to load(). Waiting ones are
 * released by committed() for a page of that origin, or one by one when the load ahead ends, is
 * forgotten, lands elsewhere or outlasts the limit. After processEnded() the known origins are
 * dropped.
 */
#include "platform/linux/webkit/first_load_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace parlevo {
namespace {

using namespace std::chrono_literals;

// Views are only names to the gate; each started load is written down.
class FirstLoadGateTest : public ::testing::Test {
 protected:
  void load(int view, const std::string& url) {
    // The callback may run long after this call, so it keeps its own copies of the view number and
    // the address.
    gate.load(&views[view], url,
              [this, view, url] { started.push_back(std::to_string(view) + " " + url); });
  }
  void committed(int view, const std::string& url) { gate.committed(&views[view], url); }
  // Runs the default main context until `span` has passed.
  void runFor(std::chrono::milliseconds span) {
    auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
      // Iterates without blocking, so the span ends on time even when no source is ready.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(2ms);
    }
  }

  // Only the addresses of these elements matter; their values are never used.
  int views[4] = {};
  FirstLoadGate gate{200ms};
  std::vector<std::string> started;
};

using Started = std::vector<std::string>;

TEST_F(FirstLoadGateTest, LoadsFromANewOriginWaitForTheFirstPageOfItThenGoTogether) {
  load(0, "https://www.example.test/dialog/feed");
  load(1, "https://www.example.test/dialog/apprequests");
  // The host's letter case and the default port 443 do not make another origin, so this load waits
  // too.
  load(2, "https://WWW.example.test:443/login");
  EXPECT_EQ(started, Started{"0 https://www.example.test/dialog/feed"});
  committed(0, "https://www.example.test/dialog/feed");
  EXPECT_EQ(started, (Started{"0 https://www.example.test/dialog/feed",
                              "1 https://www.example.test/dialog/apprequests",
                              "2 https://WWW.example.test:443/login"}));
  load(3, "https://www.example.test/again");  // a known origin
  EXPECT_EQ(started.size(), 4u);
}

TEST_F(FirstLoadGateTest, OtherOriginsAndSchemesDoNotWait) {
  load(0, "https://www.example.test/");
  for (const char* url : {"http://www.example.test/", "https://www.example.test:8443/",
                          "https://api.example.test/", "about:blank", "file:///tmp/page.html"}) {
    // started.size() runs from 1 to 5, giving views 2, 3, 1, 2, 3: never view 0, whose load is
    // still the one ahead.
    load(1 + static_cast<int>(started.size()) % 3, url);
  }
  EXPECT_EQ(started.size(), 6u);
}

TEST_F(FirstLoadGateTest, ALoadThatEndsWithoutAPageLetsTheNextOneGoAlone) {
  load(0, "https://www.example.test/a");
  load(1, "https://www.example.test/b");
  load(2, "https://www.example.test/c");
  // Only b goes: without a page the origin is still unknown, so b now leads and c waits behind it.
  gate.ended(&views[0]);
  EXPECT_EQ(started, (Started{"0 https://www.example.test/a", "1 https://www.example.test/b"}));
  gate.forget(&views[1]);  // its window goes before the page came
  EXPECT_EQ(started.back(), "2 https://www.example.test/c");
  // A redirect to another origin is no page of the first one either.
  load(3, "https://www.example.test/d");
  committed(2, "https://other.example.test/landing");
  EXPECT_EQ(started.back(), "3 https://www.example.test/d");
}

TEST_F(FirstLoadGateTest, AWaitingViewThatGoesOrLoadsAgainStartsOnlyItsLastLoad) {
  load(0, "https://www.example.test/a");
  load(1, "https://www.example.test/first");
  // The second load replaces the waiting first one, which never starts.
  load(1, "https://www.example.test/second");
  load(2, "https://www.example.test/gone");
  gate.forget(&views[2]);
  committed(0, "https://www.example.test/a");
  EXPECT_EQ(started,
            (Started{"0 https://www.example.test/a", "1 https://www.example.test/second"}));
}

TEST_F(FirstLoadGateTest, TheLeaderLoadingAgainKeepsItsPlace) {
  load(0, "https://www.example.test/a");
  load(1, "https://www.example.test/b");
  load(0, "https://www.example.test/a");  // the certificate retry, say
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(started.back(), "0 https://www.example.test/a");
  // View 0 gives up its place before its new load starts, so b comes ahead of the other origin in
  // the list.
  load(0, "https://elsewhere.example.test/");  // replaced by a load to another origin
  EXPECT_EQ(started,
            (Started{"0 https://www.example.test/a", "0 https://www.example.test/a",
                     "1 https://www.example.test/b", "0 https://elsewhere.example.test/"}));
}

TEST_F(FirstLoadGateTest, AWaitingLoadStartsAtTheLimitWhenTheOneAheadNeverEnds) {
  load(0, "https://www.example.test/a");
  load(1, "https://www.example.test/b");
  load(2, "https://www.example.test/c");
  runFor(100ms);
  EXPECT_EQ(started.size(), 1u);
  // About 300 ms in, b has started at the 200 ms limit. The limit then counts anew for c, which is
  // due around 400 ms and checked at about 550.
  runFor(200ms);
  EXPECT_EQ(started.size(), 2u);  // one at a time still
  runFor(250ms);
  EXPECT_EQ(started.size(), 3u);
}

TEST_F(FirstLoadGateTest, ANewWebProcessKnowsNoOrigin) {
  load(0, "https://www.example.test/a");
  committed(0, "https://www.example.test/a");
  gate.processEnded();
  load(1, "https://www.example.test/b");
  load(2, "https://www.example.test/c");
  // The origin is unknown again despite its earlier page: b goes first and c waits.
  EXPECT_EQ(started.size(), 2u);
}

}  // namespace
}  // namespace parlevo
