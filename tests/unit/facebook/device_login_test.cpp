// The Facebook login by a device code, from the front end to the messages the game
// hears, against the fake HTTP client, browser and delayed calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "facebook/facebook_manager.h"
#include "facebook/persisted_token_keys.h"
#include "fake_platform.h"
#include "host/setting_from_code.h"
#include "support/url_query.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;
using testing::FakeHttpClient;
using testing::message;
using testing::RecordedMessages;

// The answer to the request for a code. The plug-in polls with code, the player types user_code;
// polls are 5 seconds apart and the code lives for 420 seconds.
constexpr const char* kCodeAnswer =
    R"({"code":"DEVCODE","user_code":"AB12CD","verification_uri":"https://127.0.0.1:9/device",)"
    R"("expires_in":420,"interval":5})";
// What the game is told: the answer above without code and interval, which only the polling needs.
constexpr const char* kCodeMessage =
    R"({"user_code":"AB12CD","verification_uri":"https://127.0.0.1:9/device","expires_in":420})";
// This error and the next two share code 31, so the subcode is what tells "go on waiting", "slow
// down" and "expired" apart.
constexpr const char* kPending =
    R"({"error":{"message":"pending","type":"OAuthException","code":31,"error_subcode":1349174}})";
constexpr const char* kTooFast =
    R"({"error":{"message":"slow down","type":"OAuthException","code":31,"error_subcode":1349172}})";
constexpr const char* kExpired =
    R"({"error":{"message":"expired","type":"OAuthException","code":31,"error_subcode":1349152}})";
constexpr const char* kTokenAnswer = R"({"access_token":"DEVTOKEN","expires_in":3600})";

// A list of one message, so that comparing it with delivered() also shows that nothing else came.
RecordedMessages facebook(const char* method, const std::string& param) {
  return {message("FacebookMac", method, param)};
}

class DeviceLogin : public ::testing::Test {
 protected:
  // Picks the device agent through the environment and the client token through a setting made in
  // code, both before the application id is set.
  DeviceLogin() {
    fake.environment.values["PARLEVO_LOGIN_AGENT"] = "device";
    setSettingFromCode("PARLEVO_FACEBOOK_CLIENT_TOKEN", "CLIENT0token");
    manager->setAppId("app");
  }
  // Runs after every test, so each has to take the requests, messages and log lines it causes and
  // clear the window names.
  void TearDown() override {
    // Whatever timers are left change nothing once the login has ended.
    fake.mainQueue.advance(1h);
    EXPECT_EQ(delivered(), RecordedMessages{});
    EXPECT_TRUE(fake.http.take().empty());
    EXPECT_TRUE(fake.windows.names.empty());
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{});
  }
  // Messages reach the bridge through tasks on the main queue, so it is drained before they are
  // taken.
  RecordedMessages delivered() {
    fake.mainQueue.drain();
    return fake.takeMessages();
  }
  // The one request sent since the last, answered with `status` and `body`.
  FakeHttpClient::Exchange answer(int status, const std::string& body) {
    std::vector<FakeHttpClient::Exchange> sent = fake.http.take();
    // take empties the list, so this shows that exactly one request has gone out since the last
    // look.
    EXPECT_EQ(sent.size(), 1u);
    // EXPECT lets the test go on after a failure, so an empty list must not be indexed below.
    if (sent.empty()) return {};
    // Status, then data, then the end: the order in which a finished transfer reports to its
    // delegate.
    sent[0].delegate->didReceiveResponse(status);
    sent[0].delegate->didReceiveData(body);
    sent[0].delegate->didFinishLoading();
    return sent[0];
  }
  // Logs in and has the code arrive; the browser takes the address.
  void loginWithCode() {
    manager->loginWithPermissions(PermissionList{"email", "public_profile"}, false);
    answer(200, kCodeAnswer);
    EXPECT_EQ(delivered(), facebook("didReceiveDeviceCode", kCodeMessage));
    // ASSERT needs a function that returns void and leaves only this helper when it fails, not the
    // test that called it.
    ASSERT_EQ(fake.browser.urls, std::vector<std::string>{"https://127.0.0.1:9/device"});
    // Without a text this tells the login that the browser took the address; with one, that it
    // could not be opened.
    fake.browser.handOver();
  }
  // Moves the fake clock on, then drains the queue, so tasks queued by the timers that came due
  // have run as well.
  void wait(std::chrono::milliseconds time) {
    fake.mainQueue.advance(time);
    fake.mainQueue.drain();
  }

  testing::FakePlatform fake;
  // Declared after fake, so it is made once the fake platform is in place and destroyed before
  // that goes.
  std::shared_ptr<FacebookManager> manager = FacebookManager::create();
};

TEST_F(DeviceLogin, TheCodeIsShownThenPolledForUntilTheTokenArrivesAndIsKept) {
  // Setting the application id has warmed up no window, since the device login does not use one.
  EXPECT_EQ(fake.windows.prewarms, 0);
  manager->loginWithPermissions(PermissionList{"email", "public_profile"}, false);
  FakeHttpClient::Exchange ask = answer(200, kCodeAnswer);
  EXPECT_EQ(ask.request.method, "POST");
  EXPECT_EQ(ask.request.url, "https://127.0.0.1:9/device/login");
  // %7C is an encoded bar: the access token is the application id and the client token joined as
  // app|CLIENT0token. The comma in the scope stays as it is.
  EXPECT_EQ(ask.request.body, "access_token=app%7CCLIENT0token&scope=email,public_profile");
  EXPECT_EQ(delivered(), facebook("didReceiveDeviceCode", kCodeMessage));
  fake.browser.handOver();

  // The interval from kCodeAnswer: the first poll waits for it too and does not follow the code at
  // once.
  wait(5s);
  // A pending answer comes with status 400, so the status alone must not end the login; the game
  // hears nothing of it.
  FakeHttpClient::Exchange poll = answer(400, kPending);
  EXPECT_EQ(poll.request.url, "https://127.0.0.1:9/device/login_status");
  EXPECT_EQ(poll.request.body, "access_token=app%7CCLIENT0token&code=DEVCODE");
  EXPECT_EQ(delivered(), RecordedMessages{});
  wait(5s);
  answer(200, kTokenAnswer);
  EXPECT_EQ(delivered(), facebook("didReceiveAccessToken", "DEVTOKEN"));
  EXPECT_EQ(manager->getAccessToken(), "DEVTOKEN");
  // The token is kept in the credential store and its permissions in the defaults, as after any
  // login that should last.
  EXPECT_EQ(fake.credentials.items[persisted_token_keys::kToken], "DEVTOKEN");
  EXPECT_EQ(std::get<std::string>(fake.defaults.entries[persisted_token_keys::kPermissions]),
            "email,public_profile");

  // A token in hand that fits answers at once, with no code.
  manager->loginWithPermissions(PermissionList{"email", "public_profile"}, false);
  EXPECT_EQ(delivered(), facebook("didReceiveAccessToken", "DEVTOKEN"));
}

TEST_F(DeviceLogin, PollsComeEveryIntervalNeverSoonerAndEachTooFastAddsFiveSeconds) {
  loginWithCode();
  struct Step {
    std::chrono::milliseconds quietFor;  // no poll goes out during this time
    int status;
    const char* answer;
  };
  // Each quiet time is 1 ms short of the interval in force. It is 5 s and stays so after a pending
  // answer, grows to 10 s and 15 s with the two too-fast answers, and remains 15 s after the next
  // pending one, so a slowdown is not undone.
  const Step steps[] = {{4999ms, 400, kPending},
                        {4999ms, 400, kTooFast},
                        {9999ms, 400, kTooFast},
                        {14999ms, 400, kPending},
                        {14999ms, 200, kTokenAnswer}};
  for (const Step& step : steps) {
    wait(step.quietFor);
    EXPECT_TRUE(fake.http.take().empty()) << step.quietFor.count();
    // The last millisecond makes the poll due, and answer expects exactly one request.
    wait(1ms);
    answer(step.status, step.answer);
  }
  EXPECT_EQ(delivered(), facebook("didReceiveAccessToken", "DEVTOKEN"));
}

TEST_F(DeviceLogin, EachAnswerThatEndsTheLoginSaysWhyWithoutTheSecrets) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  const std::string failed = "the device login failed: ";
  // An expired code has its own text. Another error passes on the service's message, but not when
  // it holds the device code or client token, as with "bad code DEVCODE". A wrong type, an empty
  // token, a token under status 500 and a body that is no JSON object all count as unexpected
  // answers. The last body is sound JSON, but 65536 bytes of padding take it over 64 KiB.
  const Case cases[] = {
      {400, kExpired, failed + "the code expired before the login was approved"},
      {400, R"({"error":{"message":"The user declined.","code":190}})",
       failed + "the service refused it: The user declined."},
      {400, R"({"error":{"code":190}})", failed + "the service refused it"},
      {400, R"({"error":{"message":"bad code DEVCODE"}})", failed + "the service refused it"},
      {400, R"({"error":{"message":"bad token CLIENT0token"}})", failed + "the service refused it"},
      {200, "<html>not json</html>", failed + "the service's answer was not the JSON expected"},
      {200, R"({"access_token":""})", failed + "the service's answer was not the JSON expected"},
      {200, R"({"access_token":"T","expires_in":"soon"})",
       failed + "the service's answer was not the JSON expected"},
      {500, R"({"access_token":"T"})", failed + "the service's answer was not the JSON expected"},
      {200, R"(["access_token"])", failed + "the service's answer was not the JSON expected"},
      {200, R"({"access_token":"T","padding":")" + std::string(64 * 1024, 'x') + R"("})",
       failed + "the service's answer was not the JSON expected"},
  };
  // All cases run on one manager, so a failed login must leave nothing behind that hinders the
  // next.
  for (const Case& c : cases) {
    loginWithCode();
    wait(5s);
    answer(c.status, c.body);
    EXPECT_EQ(delivered(), facebook("didFailWithError", c.error)) << c.body.substr(0, 80);
    EXPECT_EQ(manager->getAccessToken(), std::nullopt);
    wait(1h);  // no more polls
    EXPECT_TRUE(fake.http.take().empty()) << c.body.substr(0, 80);
    // loginWithCode expects exactly one opened address, so the one from this round is removed.
    fake.browser.urls.clear();
  }
}

TEST_F(DeviceLogin, AnAnswerWithoutAUsableCodeEndsTheLoginAtOnce) {
  const std::string failed = "the device login failed: ";
  // An answer without code or expires_in, or with an interval of 0, is unusable. 4294968 seconds
  // are 4294968000 ms, just above the 4294967296 that 32 bits can count, and the last interval is
  // the largest signed 64-bit number, which no conversion to milliseconds could hold.
  const std::pair<int, std::string> answers[] = {
      {400, R"({"error":{"message":"Login from Devices is off for this app"}})"},
      {200, R"({"code":"C","user_code":"U","verification_uri":"https://h/device"})"},
      {200, R"({"code":"C","user_code":"U","verification_uri":"https://h/device",)"
            R"("expires_in":420,"interval":0})"},
      {200, R"({"user_code":"U","verification_uri":"https://h/device","expires_in":420})"},
      // Longer than a code ever lives: no delayed call may overflow on it.
      {200, R"({"code":"C","user_code":"U","verification_uri":"https://h/device",)"
            R"("expires_in":4294968})"},
      {200, R"({"code":"C","user_code":"U","verification_uri":"https://h/device",)"
            R"("expires_in":420,"interval":9223372036854775807})"},
      {200, "not json"},
  };
  const std::string refused = failed +
                              "the service refused it: Login from Devices is off for "
                              "this app";
  const std::string notExpected = failed + "the service's answer was not the JSON expected";
  // Only the first answer carries an error object with a message; the others share the text for an
  // unexpected answer.
  bool first = true;
  for (const auto& [status, body] : answers) {
    manager->loginWithPermissions(PermissionList{"email"}, false);
    answer(status, body);
    EXPECT_EQ(delivered(), facebook("didFailWithError", first ? refused : notExpected)) << body;
    first = false;
  }
  // None of these answers may open a page, not even those that name a valid address.
  EXPECT_TRUE(fake.browser.urls.empty());
}

TEST_F(DeviceLogin, TheCodesEndAndASilentServiceEndTheLogin) {
  const std::string failed = "the device login failed: ";
  // The code's lifetime passes while the answer is still pending.
  loginWithCode();
  // 82 polls of 5 s bring the clock to 410 s. The poll at 415 s is left without an answer, so the
  // code's 420 s run out while it is under way.
  for (int i = 0; i < 82; ++i) {
    wait(5s);
    answer(400, kPending);
  }
  wait(5s);
  std::vector<FakeHttpClient::Exchange> late = fake.http.take();  // the poll at 415 s
  ASSERT_EQ(late.size(), 1u);
  wait(5s);
  EXPECT_EQ(delivered(), facebook("didFailWithError",
                                  failed + "the code expired before the login was approved"));
  // The token arrives after the login has ended. It must not be kept or reported, even though the
  // answer itself is good.
  late[0].delegate->didReceiveResponse(200);
  late[0].delegate->didReceiveData(kTokenAnswer);
  late[0].delegate->didFinishLoading();
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
  fake.browser.urls.clear();

  // A poll without an answer within the time limit, and one that fails on the way.
  loginWithCode();
  fake.browser.urls.clear();
  wait(5s);
  // The wait before this one sends the poll; this one lets its 30-second limit pass.
  wait(30s);
  // Drops the unanswered poll, so that the next take finds the new login's request alone.
  fake.http.take();
  EXPECT_EQ(delivered(),
            facebook("didFailWithError", failed + "no answer from the service within 30 seconds"));
  manager->loginWithPermissions(PermissionList{"email"}, false);
  std::vector<FakeHttpClient::Exchange> sent = fake.http.take();
  ASSERT_EQ(sent.size(), 1u);
  // This failure hits the request for the code, before any poll, and the transport's own text is
  // passed on to the game.
  sent[0].delegate->didFailWithError("Could not connect: Connection refused");
  EXPECT_EQ(delivered(), facebook("didFailWithError", failed + "Could not connect: Connection "
                                                               "refused"));
  // A request that cannot start will never call its delegate, so the login has to report the
  // failure itself.
  fake.http.canStart = false;
  manager->loginWithPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(delivered(), facebook("didFailWithError", failed + "the request could not be sent"));
}

TEST_F(DeviceLogin, ANewLoginOrInitEndsThePendingOneWithoutAWord) {
  loginWithCode();
  wait(5s);
  // Takes the first login's poll without answering it, to answer it once the second login is under
  // way.
  std::vector<FakeHttpClient::Exchange> stale = fake.http.take();
  ASSERT_EQ(stale.size(), 1u);
  manager->loginWithPermissions(PermissionList{"email"}, false);
  // The replaced login's late answer changes nothing.
  stale[0].delegate->didReceiveResponse(200);
  stale[0].delegate->didReceiveData(kTokenAnswer);
  stale[0].delegate->didFinishLoading();
  // A device login replaced by another gets no "cancelled" message, unlike the browser login in
  // the next test.
  EXPECT_EQ(delivered(), RecordedMessages{});
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
  // The new login's request went out before the late answer and is still the one being waited for.
  answer(200, kCodeAnswer);
  EXPECT_EQ(delivered(), facebook("didReceiveDeviceCode", kCodeMessage));
  fake.browser.handOver();

  // Setting another application id ends the login although its code has already been shown.
  manager->setAppId("other");
  wait(1h);
  EXPECT_TRUE(fake.http.take().empty());  // no poll once the client has gone
}

// A login that runs with another agent than the one under way ends that one as a newer
// login of its own agent would: the browser's with "cancelled", once.
TEST_F(DeviceLogin, ALoginWithAnotherAgentReplacesTheOneInTheBrowser) {
  // With no agent named, no window to be had and, two lines on, no client token, the automatic
  // choice comes down to the browser.
  fake.environment.values.erase("PARLEVO_LOGIN_AGENT");
  fake.windows.failure = "web windows unavailable: no display";
  setSettingFromCode("PARLEVO_FACEBOOK_CLIENT_TOKEN", std::nullopt);
  manager->loginWithPermissions(PermissionList{"email"}, false);
  ASSERT_EQ(fake.browser.urls.size(), 1u) << "no client token: the browser";
  fake.browser.handOver();
  // Clears the names left by the attempt at a window, as TearDown expects none.
  fake.windows.names.clear();
  // The token is back, so the same automatic choice now gives the device login, while the browser
  // login is still waiting.
  setSettingFromCode("PARLEVO_FACEBOOK_CLIENT_TOKEN", "CLIENT0token");
  manager->loginWithPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(delivered(), facebook("didFailWithError", "cancelled"));
  answer(200, kCodeAnswer);
  EXPECT_EQ(delivered(), facebook("didReceiveDeviceCode", kCodeMessage));
  fake.browser.handOver();
  fake.windows.names.clear();
  wait(5s);
  answer(200, kTokenAnswer);
  EXPECT_EQ(delivered(), facebook("didReceiveAccessToken", "DEVTOKEN"));
  wait(300s);  // the browser's time limit
  // The replaced login has reported its end already; its time limit must not make it report a
  // second one.
  EXPECT_EQ(delivered(), RecordedMessages{});
}

TEST_F(DeviceLogin, ABrowserThatCannotOpenIsLoggedOnceAndOnlyHttpsIsHandedOver) {
  manager->loginWithPermissions(PermissionList{"email"}, false);
  answer(200, kCodeAnswer);
  // The page could not be opened, but the game already has the code and address, so the login goes
  // on polling and can still succeed.
  fake.browser.handOver("xdg-open exited with status 4");
  EXPECT_EQ(fake.log.take(),
            std::vector<std::string>{"the device login page was not opened in "
                                     "the browser: xdg-open exited with status 4"});
  wait(5s);
  answer(200, kTokenAnswer);
  EXPECT_EQ(delivered(),
            (RecordedMessages{message("FacebookMac", "didReceiveDeviceCode", kCodeMessage),
                              message("FacebookMac", "didReceiveAccessToken", "DEVTOKEN")}));

  fake.browser.urls.clear();
  // true forces a new login; without it the token just received would fit and answer at once, with
  // no code asked for.
  manager->loginWithPermissions(PermissionList{"email"}, true);
  // Only the hand-over to the browser is refused for a file address: the game still gets the code
  // message and the polls still run. A missing interval is accepted, unlike one of 0.
  answer(200, R"({"code":"C","user_code":"U","verification_uri":"file:///etc/passwd",)"
              R"("expires_in":60})");
  EXPECT_TRUE(fake.browser.urls.empty());
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"the device login page was not opened in "
                                                      "the browser: not an https address"});
  EXPECT_EQ(delivered(), facebook("didReceiveDeviceCode",
                                  R"({"user_code":"U","verification_uri":"file:///etc/passwd",)"
                                  R"("expires_in":60})"));
  wait(5s);  // no interval given: five seconds
  answer(400, kExpired);
  EXPECT_EQ(delivered(), facebook("didFailWithError",
                                  "the device login failed: the code expired "
                                  "before the login was approved"));
}

// The device agent is the login's alone: a dialog where no window can be made goes to
// the browser, as with the automatic agent, instead of failing as with the window agent.
TEST_F(DeviceLogin, ADialogWithoutAWindowRunsInTheBrowser) {
  fake.windows.failure = "web windows unavailable: no display";
  manager->showDialog("feed", nlohmann::json{{"access_token", "T"}}, "fbconnect://success");
  ASSERT_EQ(fake.browser.urls.size(), 1u);
  // The browser agent's hand-over address on the loopback listener.
  EXPECT_EQ(fake.browser.urls[0].rfind("http://127.0.0.1:29517/", 0), 0u) << fake.browser.urls[0];
  fake.windows.names.clear();
  fake.browser.handOver();
  // Nobody comes back from the browser, so after 300 s the dialog is reported as canceled.
  wait(300s);
  EXPECT_EQ(delivered(), facebook("dialogFailed", "canceled"));
}

// Which agent runs the Facebook login, by the setting, whether a window can be made and
// whether a client token is set.
TEST(DeviceLoginChoice, TheAutomaticAgentTakesTheWindowThenTheDeviceLoginThenTheBrowser) {
  enum class Ran { Window, Device, Browser, Failed };
  struct Case {
    const char* agent;
    bool windows;
    bool clientToken;
    Ran ran;
  };
  // An empty agent is the automatic one: a window if one can be made, else the device login if
  // there is a client token, else the browser. A named agent has no such fallback, so "window"
  // without windows and "device" without a token fail.
  const Case cases[] = {
      {"", true, true, Ran::Window},         {"", true, false, Ran::Window},
      {"", false, true, Ran::Device},        {"", false, false, Ran::Browser},
      {"window", false, true, Ran::Failed},  {"browser", true, true, Ran::Browser},
      {"device", true, true, Ran::Device},   {"device", true, false, Ran::Failed},
      {"device", false, false, Ran::Failed},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("agent '") + c.agent + "' windows " +
                             std::to_string(c.windows) + " token " + std::to_string(c.clientToken);
    // A new fake for each case, so that no setting, request or window of one case reaches the
    // next. The manager is made after it and so goes first.
    testing::FakePlatform fake;
    fake.environment.values["PARLEVO_LOGIN_AGENT"] = c.agent;
    if (c.clientToken) fake.environment.values["PARLEVO_FACEBOOK_CLIENT_TOKEN"] = "tok";
    if (!c.windows) fake.windows.failure = "web windows unavailable: no display";
    auto manager = FacebookManager::create();
    manager->setAppId("app");
    manager->loginWithPermissions(PermissionList{"email"}, false);
    std::vector<FakeHttpClient::Exchange> sent = fake.http.take();
    // The device login is known by its request for a code, the one request expected at this point.
    const bool device =
        sent.size() == 1 && sent[0].request.url.find("/device/login") != std::string::npos;
    const bool browser = fake.browser.urls.size() == 1;
    // A window name alone proves nothing, as a failed attempt may leave one too, so windows must
    // be possible and neither other agent may have started.
    const bool window = c.windows && !fake.windows.names.empty() && !device && !browser;
    // A failure reaches the game as a queued message, so the queue is drained before the messages
    // are counted.
    fake.mainQueue.drain();
    RecordedMessages messages = fake.takeMessages();
    switch (c.ran) {
      case Ran::Window:
        EXPECT_TRUE(window && messages.empty()) << what;
        break;
      case Ran::Device:
        EXPECT_TRUE(device && !browser && messages.empty()) << what;
        break;
      case Ran::Browser:
        EXPECT_TRUE(browser && !device && messages.empty()) << what;
        break;
      case Ran::Failed:
        // A failed choice must start no other agent and say so exactly once.
        EXPECT_TRUE(!device && !browser && messages.size() == 1 &&
                    messages[0].method == "didFailWithError")
            << what;
        break;
    }
    manager->setAppId("other");  // ends the login in the browser
    // Thrown away unchecked, since this table is about the choice of agent alone.
    fake.log.take();
  }
}

}  // namespace
}  // namespace parlevo
