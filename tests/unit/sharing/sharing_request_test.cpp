/*
 * Sends signed account requests through SharingManager on a fake platform and checks what reaches
 * the account store, the HTTP client and the game. A request passes the refusal checks, then asks
 * the account store for a token; the token's completion leads to an HTTP exchange, and the calls
 * on that exchange's delegate end in one SharingMac message. Messages wait on the fake main queue,
 * so tests drain it before reading them. The fixture's teardown expects the queue, the log, the
 * token requests and the exchanges to be used up by then.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fake_platform.h"
#include "named_cases.h"
#include "parlevo/parlevo.h"
#include "sharing/sharing_manager.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using testing::RecordedMessages;

constexpr const char* kEcho = "https://127.0.0.1:9/api/echo";

// Entry order matters: /a and /c carry the same username, so a lookup of Ann shows which one wins,
// and /b differs from them only in case. The entry for pat is the one whose last field is false,
// and it is refused as unable to sign.
const SharingManager::AccountsDictionary& grantedAccounts() {
  static const SharingManager::AccountsDictionary accounts = {
      {"google",
       {{"/a", "google", "Ann", true},
        {"/b", "google", "ann", true},
        {"/c", "google", "Ann", true}}},
      {"imap_smtp", {{"/p", "imap_smtp", "pat", false}}},
      {"com.apple.twitter", {{"/t", "com.apple.twitter", "tim", true}}}};
  return accounts;
}

RecordedMessages failed(const std::string& text) {
  return {{"SharingMac", "requestFailedWithError", text, {}}};
}

class SharingRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = SharingManager::init();
    ASSERT_NE(manager, nullptr);
    manager->setAccountsDictionary(grantedAccounts());
  }
  // Messages are not checked here, so a test that cares about them has to take them itself. The
  // token and HTTP checks also serve the refusal cases: a refused request that reached either fake
  // would fail here.
  void TearDown() override {
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_TRUE(fake.accounts.takeTokenRequests().empty());
    EXPECT_TRUE(fake.http.take().empty());
  }
  // Hands out a token for the one pending token request and answers the request sent.
  testing::FakeHttpClient::Exchange sendWithToken(const std::string& token = "TOKEN") {
    auto tokens = fake.accounts.takeTokenRequests();
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
    // void. The size checks below keep a failed expectation from indexing an empty list.
    EXPECT_EQ(tokens.size(), 1u);
    if (tokens.size() == 1) tokens[0].completion({token, ""});
    // Runs whatever the completion queued before the HTTP client is asked for its exchanges.
    fake.mainQueue.drain();
    auto exchanges = fake.http.take();
    EXPECT_EQ(exchanges.size(), 1u);
    return exchanges.empty() ? testing::FakeHttpClient::Exchange{} : exchanges[0];
  }

  // Declared before the manager so that it is destroyed after it: members go in reverse order of
  // declaration.
  testing::FakePlatform fake;
  std::shared_ptr<SharingManager> manager;
};

// Ann matches both /a and /c and must give /a, the earlier entry. Asking for ann must skip /a and
// give /b, which shows that the comparison respects case.
TEST_F(SharingRequests, TheFirstAccountWithExactlyThatNameSigns) {
  manager->performRequestWithAccountType("google", "Ann", kEcho, 0, std::nullopt);
  auto tokens = fake.accounts.takeTokenRequests();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].account, (SystemAccount{"/a", "google", "Ann", true}));
  EXPECT_EQ(tokens[0].serviceType, "google");
  manager->performRequestWithAccountType("google", "ann", kEcho, 0, std::nullopt);
  tokens = fake.accounts.takeTokenRequests();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].account.identifier, "/b");
}

// The account is found under the type as the caller gave it; the rewritten name appears only in
// the token request.
TEST_F(SharingRequests, TheTokenIsAskedForTheRewrittenServiceType) {
  manager->performRequestWithAccountType("com.apple.twitter", "tim", kEcho, 0, std::nullopt);
  auto tokens = fake.accounts.takeTokenRequests();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].serviceType, "com.apple.social.twitter");
}

// Each occurrence is replaced, but the inserted text is not scanned again. That matters because
// com.apple.social itself contains com.apple, so a search that restarted from the beginning would
// never end.
TEST(SharingServiceType, EveryComAppleIsRewrittenOnce) {
  const std::pair<std::string, std::string> cases[] = {
      {"com.apple.twitter", "com.apple.social.twitter"},
      {"com.apple.x.com.apple.y", "com.apple.social.x.com.apple.social.y"},
      {"com.applecom.apple", "com.apple.socialcom.apple.social"},
      {"google", "google"},
      {"com.appl", "com.appl"},
      {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(SharingManager::serviceTypeForAccountType(in), out);
}

struct RefusalCase {
  const char* name;
  std::optional<std::string> type;
  std::optional<std::string> username;
  std::optional<std::string> url;
  int32_t method;
  std::string message;
};

class SharingRefusals : public SharingRequests,
                        public ::testing::WithParamInterface<RefusalCase> {};

// The checks run in the order method, account, ability to sign, address, and the first that fails
// gives the message. The method_3 case also has an unknown user and a plain http address, yet only
// the method is reported.
TEST_P(SharingRefusals, AreCheckedInOrderWithoutTouchingTheStoreOrTheNetwork) {
  const auto& c = GetParam();
  manager->performRequestWithAccountType(c.type, c.username, c.url, c.method, std::nullopt);
  // Nothing may arrive during the call itself: even an immediate refusal is queued and reaches the
  // game with the next drain.
  EXPECT_TRUE(fake.takeMessages().empty());
  fake.mainQueue.drain();
  EXPECT_EQ(fake.takeMessages(), failed(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharingRefusals,
    ::testing::Values(
        RefusalCase{"method_3", "imap_smtp", "nobody", "http://x", 3,
                    "unsupported request method 3"},
        RefusalCase{"method_negative", "google", "Ann", kEcho, -1, "unsupported request method -1"},
        RefusalCase{"unknown_user", "google", "nobody", "http://x", 1,
                    "could not find account with username nobody and account type google"},
        RefusalCase{"other_case", "google", "ANN", kEcho, 0,
                    "could not find account with username ANN and account type google"},
        RefusalCase{"never_granted", "owncloud", "Ann", kEcho, 0,
                    "could not find account with username Ann and account type owncloud"},
        RefusalCase{"no_username", "google", std::nullopt, kEcho, 0,
                    "could not find account with username (null) and account type google"},
        RefusalCase{"password_account", "imap_smtp", "pat", "http://x", 0,
                    "account pat cannot sign requests"},
        RefusalCase{"plain_http", "google", "Ann", "http://127.0.0.1:9/api/echo", 0,
                    "refusing to send account credentials to a non-https address"},
        RefusalCase{"scheme_only", "google", "Ann", "https://", 2,
                    "refusing to send account credentials to a non-https address"},
        RefusalCase{"no_address", "google", "Ann", std::nullopt, 0,
                    "refusing to send account credentials to a non-https address"},
        RefusalCase{"other_scheme", "google", "Ann", "ftps://127.0.0.1/", 0,
                    "refusing to send account credentials to a non-https address"}),
    testing::caseName);

struct BuildCase {
  const char* name;
  int32_t method;
  std::string url;
  std::optional<nlohmann::json> parameters;
  std::string expectedMethod;
  std::string expectedUrl;
  std::string expectedBody;
};

class SharingSignedRequests : public SharingRequests,
                              public ::testing::WithParamInterface<BuildCase> {};

// Runs one request up to the HTTP client and compares it whole: method, address, body and headers.
TEST_P(SharingSignedRequests, CarryTheBearerTokenAndTheParameters) {
  const auto& c = GetParam();
  manager->performRequestWithAccountType("google", "Ann", c.url, c.method, c.parameters);
  auto exchange = sendWithToken("ya29.TOKEN");
  EXPECT_EQ(exchange.request.method, c.expectedMethod);
  EXPECT_EQ(exchange.request.url, c.expectedUrl);
  EXPECT_EQ(exchange.request.body, c.expectedBody);
  std::vector<std::pair<std::string, std::string>> headers;
  // Only method 1, the POST, has a Content-Type, even when its body is empty. The vectors are
  // compared in order, so it has to come before Authorization.
  if (c.method == 1) headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  headers.emplace_back("Authorization", "Bearer ya29.TOKEN");
  EXPECT_EQ(exchange.request.headers, headers);
  // Ends the exchange so that no request is left open; the resulting message is taken and dropped
  // because only the request matters here.
  exchange.delegate->didFailWithError("done");
  fake.mainQueue.drain();
  fake.takeMessages();
}

// Written out of order on purpose of the comparison: a json object keeps its keys sorted, so the
// encoded text is a, b, n. The space becomes %20, the & and = inside a value become %26 and %3D,
// and the number 5 is written as plain 5.
const nlohmann::json kParameters = {{"b", "2 3"}, {"a", "x&y=z"}, {"n", 5}};

// GET and DELETE carry the parameters in the address, POST in the body. With an existing query
// they are joined by &, and the fragment is dropped: ?q=1#top plus a=1 gives ?q=1&a=1. Parameters
// that are not an object add nothing, and a scheme in capitals is accepted and sent unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharingSignedRequests,
    ::testing::Values(
        BuildCase{"get", 0, kEcho, kParameters, "GET",
                  std::string(kEcho) + "?a=x%26y%3Dz&b=2%203&n=5", ""},
        BuildCase{"get_without_parameters", 0, kEcho, std::nullopt, "GET", kEcho, ""},
        BuildCase{"get_with_query_and_fragment", 0, std::string(kEcho) + "?q=1#top",
                  nlohmann::json{{"a", "1"}}, "GET", std::string(kEcho) + "?q=1&a=1", ""},
        BuildCase{"get_parameters_not_an_object", 0, kEcho, nlohmann::json::array({"a"}), "GET",
                  kEcho, ""},
        BuildCase{"post", 1, kEcho, kParameters, "POST", kEcho, "a=x%26y%3Dz&b=2%203&n=5"},
        BuildCase{"post_without_parameters", 1, kEcho, std::nullopt, "POST", kEcho, ""},
        BuildCase{"delete", 2, "HTTPS://127.0.0.1:9/x", nlohmann::json{{"id", "7"}}, "DELETE",
                  "HTTPS://127.0.0.1:9/x?id=7", ""}),
    testing::caseName);

// A status of 500 still counts as success, since the game gets the body and judges it. The two
// data chunks are joined in order of arrival.
TEST_F(SharingRequests, TheWholeBodyIsReportedWhateverTheStatusAndExactlyOnce) {
  manager->performRequestWithAccountType("google", "Ann", kEcho, 0, std::nullopt);
  auto exchange = sendWithToken();
  exchange.delegate->didReceiveResponse(500);
  exchange.delegate->didReceiveData("{\"error\":");
  exchange.delegate->didReceiveData("\"caf\xC3\xA9\"}");
  exchange.delegate->didFinishLoading();
  // The exchange has already ended, so this late failure must not add a second message.
  exchange.delegate->didFailWithError("late");
  fake.mainQueue.drain();
  EXPECT_EQ(
      fake.takeMessages(),
      (RecordedMessages{{"SharingMac", "requestSucceeded", "{\"error\":\"caf\xC3\xA9\"}", {}}}));
}

// The bytes FF FE can't be passed on as text, so the parameter is absent. An empty body is
// different: it arrives as an empty string.
TEST_F(SharingRequests, ABodyThatIsNotUtf8IsAnAbsentParameter) {
  manager->performRequestWithAccountType("google", "Ann", kEcho, 0, std::nullopt);
  auto exchange = sendWithToken();
  exchange.delegate->didReceiveResponse(200);
  exchange.delegate->didReceiveData("\xFF\xFE");
  exchange.delegate->didFinishLoading();
  fake.mainQueue.drain();
  EXPECT_EQ(fake.takeMessages(),
            (RecordedMessages{{"SharingMac", "requestSucceeded", std::nullopt, {}}}));
}

// Covers the three points at which an accepted request can still fail: during the exchange, while
// getting the token, and when starting the request.
TEST_F(SharingRequests, FailuresAreReportedWithTheirDescription) {
  manager->performRequestWithAccountType("google", "Ann", kEcho, 0, std::nullopt);
  sendWithToken().delegate->didFailWithError("Could not connect: Connection refused");
  fake.mainQueue.drain();
  EXPECT_EQ(fake.takeMessages(), failed("Could not connect: Connection refused"));

  manager->performRequestWithAccountType("google", "Ann", kEcho, 0, std::nullopt);
  auto tokens = fake.accounts.takeTokenRequests();
  ASSERT_EQ(tokens.size(), 1u);
  tokens[0].completion({std::nullopt, "The account needs attention"});
  fake.mainQueue.drain();
  EXPECT_EQ(fake.takeMessages(), failed("The account needs attention"));

  fake.http.canStart = false;
  manager->performRequestWithAccountType("google", "Ann", kEcho, 0, std::nullopt);
  tokens = fake.accounts.takeTokenRequests();
  ASSERT_EQ(tokens.size(), 1u);
  // Called by hand because sendWithToken expects an exchange, and with canStart false there is
  // none.
  tokens[0].completion({"TOKEN", ""});
  fake.mainQueue.drain();
  EXPECT_EQ(fake.takeMessages(), failed("the request could not be started"));
}

TEST_F(SharingRequests, ATokenHandedOverFromAnotherThreadIsSentOnTheMainThread) {
  manager->performRequestWithAccountType("google", "Ann", kEcho, 0, std::nullopt);
  auto tokens = fake.accounts.takeTokenRequests();
  ASSERT_EQ(tokens.size(), 1u);
  // The join guarantees that the callback is already queued when the checks below run, so the
  // result doesn't depend on thread timing.
  std::thread([&] {
    fake.mainQueue.postCallback([completion = tokens[0].completion] { completion({"TOKEN", ""}); });
  }).join();
  // The token is there, but nothing may be sent before the main queue runs.
  EXPECT_TRUE(fake.http.take().empty());
  fake.mainQueue.drain();
  auto exchanges = fake.http.take();
  ASSERT_EQ(exchanges.size(), 1u);
  // Finishing without a response or any data still succeeds, with an empty body.
  exchanges[0].delegate->didFinishLoading();
  fake.mainQueue.drain();
  EXPECT_EQ(fake.takeMessages(), (RecordedMessages{{"SharingMac", "requestSucceeded", "", {}}}));
}

TEST_F(SharingRequests, TheExportReadsTheParametersByRuleB) {
  // The exported function takes no manager, so the accounts have to be granted to the shared one,
  // not to the fixture's own.
  SharingManager* shared = SharingManager::sharedManager();
  ASSERT_NE(shared, nullptr);
  shared->setAccountsDictionary(grantedAccounts());
  _sharingPerformRequestWithAccount("google", "Ann", kEcho, 1, "");
  sendWithToken().delegate->didFailWithError("x");
  _sharingPerformRequestWithAccount("google", "Ann", kEcho, 1, "{broken");
  // The empty text and the broken JSON leave a single log line between them. Neither stops the
  // request: broken parameters are treated as absent and the body stays empty.
  EXPECT_EQ(fake.log.take().size(), 1u);
  auto exchange = sendWithToken();
  EXPECT_EQ(exchange.request.body, "");
  exchange.delegate->didFailWithError("x");
  _sharingPerformRequestWithAccount("google", "Ann", kEcho, 1, R"({"status":"hi"})");
  exchange = sendWithToken();
  EXPECT_EQ(exchange.request.body, "status=hi");
  exchange.delegate->didFailWithError("x");
  // A null account type is read as an empty string, so the message ends after "account type "
  // instead of showing (null).
  _sharingPerformRequestWithAccount(nullptr, "Ann", kEcho, 0, nullptr);
  fake.mainQueue.drain();
  auto messages = fake.takeMessages();
  // Three failed exchanges and one refusal, all still queued until the drain above; the refusal
  // came last and so has index 3.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[3].param, "could not find account with username Ann and account type ");
}

}  // namespace
}  // namespace parlevo
