// System accounts and signed requests through the built plug-in, as a host drives it:
// GNOME Online Accounts played by dbusmock with our template, on a bus that starts
// nothing on demand, and the emulator answering over TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "emulator_process.h"
#include "sharing_desktop.h"

namespace parlevo::testing {
namespace {

// Drives the plug-in's account and request calls against a mock account service and a local
// emulator, and compares the messages that come back. A test adds accounts to the mock, fetches a
// type so that the plug-in holds its list of usernames, then performs requests in the name of one
// of them. Each call is followed by pumping, which is how the answer arrives. The emulator, log
// capture and plug-in are shared by the suite, while the mock service starts afresh for each test.
RecordedMessages sharing(const std::string& method, const std::optional<std::string>& param) {
  return {{"SharingMac", method, param, {}}};
}

// The plug-in outlives a single test, so every test that performs requests fetches its account
// types first instead of leaning on a list from an earlier one.
class SharingAccountsDesktop : public ::testing::Test {
 protected:
  // Order matters: the host settings are exported and the log is captured before the plug-in is
  // created, so its start-up can miss neither. Teardown deletes in reverse.
  static void SetUpTestSuite() {
    emulator = new EmulatorProcess();
    emulator->exportHostSettings();
    log = new LogCapture();
    plugin = new SharingPlugin();
  }
  static void TearDownTestSuite() {
    delete plugin;
    delete log;
    delete emulator;
  }
  void SetUp() override {
    // The tests count the emulator's requests from zero and set their own scenarios, so nothing
    // may carry over.
    emulator->reset();
    goa = std::make_unique<BusService>(dbusmock({"--template", PARLEVO_GOA_TEMPLATE}),
                                       "org.gnome.OnlineAccounts");
  }
  void TearDown() override {
    // The service goes first, then a few pumps give late messages a chance to show up. A test must
    // therefore have consumed every message and log line it caused, or it fails here.
    goa.reset();
    for (int i = 0; i < 5; ++i) plugin->pump();
    EXPECT_EQ(plugin->delivered(), RecordedMessages{});
    // Clearing after the check keeps one test's stray message from failing the next test too.
    plugin->delivered().clear();
    EXPECT_EQ(log->take(), std::vector<std::string>{});
  }

  void addAccount(const std::string& id, const std::string& type, const std::string& identity,
                  const std::string& kind, const std::string& secret) {
    // AddAccount belongs to the mock's control interface, not to the account service proper. Its
    // reply is of no use here, so the returned reference is dropped at once.
    g_variant_unref(callService("org.gnome.OnlineAccounts", "/org/gnome/OnlineAccounts",
                                "org.freedesktop.DBus.Mock", "AddAccount",
                                g_variant_new("(sssss)", id.c_str(), type.c_str(), identity.c_str(),
                                              kind.c_str(), secret.c_str())));
  }
  RecordedMessages fetch(const char* type) {
    plugin->sharingFetchAccountsWithAccountType(type, nullptr);
    return plugin->pumpForMessages();
  }
  RecordedMessages perform(const char* type, const char* user, int32_t method,
                           const char* parameters, const std::string& path = "/api/echo") {
    const std::string url = "https://" + emulator->host() + path;
    plugin->sharingPerformRequestWithAccount(type, user, url.c_str(), method, parameters);
    return plugin->pumpForMessages();
  }
  // The echo of a signed request, as the emulator saw it.
  static nlohmann::json echoed(const RecordedMessages& messages) {
    // ADD_FAILURE is used because the ASSERT macros cannot return a value. The null JSON returned
    // can still be indexed, so the caller's comparisons fail instead of crashing.
    if (messages.size() != 1 || messages[0].method != "requestSucceeded" || !messages[0].param) {
      ADD_FAILURE() << "no echo";
      return {};
    }
    return nlohmann::json::parse(*messages[0].param);
  }

  static inline EmulatorProcess* emulator = nullptr;
  static inline LogCapture* log = nullptr;
  static inline SharingPlugin* plugin = nullptr;
  std::unique_ptr<BusService> goa;
};

TEST_F(SharingAccountsDesktop, GrantsKeepBothTypesInPathOrderAndARegrantReplacesTheList) {
  // Added as b_zed then a_amy, yet granted as amy then zed: the order follows the account ids, not
  // the order of adding.
  addAccount("b_zed", "google", "zed@example.org", "oauth2", "TOK-zed");
  addAccount("a_amy", "google", "amy@example.org", "oauth2", "TOK-amy");
  addAccount("c_cat", "owncloud", "cat", "oauth2", "TOK-cat");
  addAccount("p_pat", "imap_smtp", "pat", "password", "secret");
  const auto started = std::chrono::steady_clock::now();
  const auto granted = fetch("google");
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(granted, sharing("accessGrantedForAccountsWithUsernames",
                             R"(["amy@example.org","zed@example.org"])"));
  std::cout << "fetch round trip: " << std::chrono::duration<double, std::milli>(elapsed).count()
            << " ms\n";
  EXPECT_EQ(fetch("owncloud"), sharing("accessGrantedForAccountsWithUsernames", R"(["cat"])"));
  // The google list still answers after the owncloud fetch, so a grant replaces only the list of
  // its own type.
  EXPECT_EQ(echoed(perform("google", "amy@example.org", 0, nullptr))["authorization"],
            "Bearer TOK-amy");
  EXPECT_EQ(echoed(perform("owncloud", "cat", 0, nullptr))["authorization"], "Bearer TOK-cat");

  // The service knows dan at once, but a request looks only in the list last granted, so it fails
  // until google is fetched again.
  addAccount("d_dan", "google", "dan@example.org", "oauth2", "TOK-dan");
  EXPECT_EQ(
      perform("google", "dan@example.org", 0, nullptr),
      sharing("requestFailedWithError",
              "could not find account with username dan@example.org and account type google"));
  EXPECT_EQ(fetch("google"), sharing("accessGrantedForAccountsWithUsernames",
                                     R"(["amy@example.org","zed@example.org","dan@example.org"])"));
  EXPECT_EQ(echoed(perform("google", "dan@example.org", 0, nullptr))["authorization"],
            "Bearer TOK-dan");
}

TEST_F(SharingAccountsDesktop, ATypeWithoutAccountsIsAnEmptyGrant) {
  addAccount("a_amy", "google", "amy@example.org", "oauth2", "TOK-amy");
  EXPECT_EQ(fetch("exchange"), sharing("accessGrantedForAccountsWithUsernames", "[]"));
}

TEST_F(SharingAccountsDesktop, TheServiceGoneMidwayIsARefusalAndAFailedRequest) {
  addAccount("a_amy", "google", "amy@example.org", "oauth2", "TOK-amy");
  EXPECT_EQ(fetch("google"),
            sharing("accessGrantedForAccountsWithUsernames", R"(["amy@example.org"])"));
  goa->stop();
  const std::string gone =
      "The name org.gnome.OnlineAccounts was not provided by any .service files";
  // The host gets the bare message, while the log line keeps the D-Bus error prefix.
  EXPECT_EQ(fetch("google"), sharing("accessDeniedToAccounts", gone));
  EXPECT_EQ(log->take(), std::vector<std::string>{
                             "error authorizing accounts: GDBus.Error:org.freedesktop.DBus.Error."
                             "ServiceUnknown: " +
                             gone});
  // The error is the bus's own and not "could not find account", so the refused fetch left the
  // earlier list in place and the request failed later, when it needed the service.
  EXPECT_EQ(perform("google", "amy@example.org", 0, nullptr),
            sharing("requestFailedWithError", gone));
  EXPECT_EQ(emulator->requests("/api/echo").size(), 0u);
}

TEST_F(SharingAccountsDesktop, SignedGetAndPostReachTheServiceOverTls) {
  addAccount("a_amy", "google", "amy@example.org", "oauth2", "ya29.TOKEN");
  fetch("google");
  const char* parameters = R"({"b":"x y","a":"1&2"})";
  // Keys come out sorted and values percent-encoded: b="x y", a="1&2" becomes a=1%262&b=x%20y. A
  // GET carries that in the query, a POST in the body with an empty query.
  auto get = echoed(perform("google", "amy@example.org", 0, parameters));
  EXPECT_EQ(get["method"], "GET");
  EXPECT_EQ(get["query"], "a=1%262&b=x%20y");
  EXPECT_EQ(get["authorization"], "Bearer ya29.TOKEN");
  auto post = echoed(perform("google", "amy@example.org", 1, parameters));
  EXPECT_EQ(post["method"], "POST");
  EXPECT_EQ(post["query"], "");
  EXPECT_EQ(post["body"], "a=1%262&b=x%20y");
  EXPECT_EQ(post["authorization"], "Bearer ya29.TOKEN");
  auto recorded = emulator->requests("/api/echo");
  // An assertion, since recorded[1], the POST, is indexed below.
  ASSERT_EQ(recorded.size(), 2u);
  for (const auto& request : recorded) EXPECT_EQ(request["scheme"], "https");
  EXPECT_EQ(recorded[1]["headers"]["content-type"], "application/x-www-form-urlencoded");
}

TEST_F(SharingAccountsDesktop, AnErrorStatusIsStillTheAnswerAndATransportErrorFails) {
  addAccount("a_amy", "google", "amy@example.org", "oauth2", "TOK");
  fetch("google");
  emulator->setScenario({{"api_status", 500}, {"api_body", "no such thing"}});
  // A status of 500 still counts as success: the host receives the body and has to judge it
  // itself.
  EXPECT_EQ(perform("google", "amy@example.org", 2, nullptr),
            sharing("requestSucceeded", "no such thing"));
  emulator->setScenario({{"drop_paths", {"/api/echo"}}});
  auto dropped = perform("google", "amy@example.org", 0, nullptr);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].method, "requestFailedWithError");
  // The wording of a transport error is left open; it only has to be there.
  EXPECT_FALSE(dropped[0].param.value_or("").empty());
}

TEST_F(SharingAccountsDesktop, UnknownUsersAndPasswordAccountsAreRefusedBeforeAnyRequest) {
  addAccount("a_amy", "google", "amy@example.org", "oauth2", "TOK");
  addAccount("p_pat", "imap_smtp", "pat", "password", "secret");
  fetch("google");
  fetch("imap_smtp");
  // Usernames match by exact case, so Amy does not find amy.
  EXPECT_EQ(perform("google", "Amy@example.org", 0, nullptr),
            sharing("requestFailedWithError",
                    "could not find account with username Amy@example.org and account type "
                    "google"));
  // A password account is found in the granted list, unlike the case above, and is refused only
  // when a request has to be signed.
  EXPECT_EQ(perform("imap_smtp", "pat", 1, R"({"a":"b"})"),
            sharing("requestFailedWithError", "account pat cannot sign requests"));
  EXPECT_EQ(emulator->requests("/api/echo").size(), 0u);
}

}  // namespace
}  // namespace parlevo::testing
