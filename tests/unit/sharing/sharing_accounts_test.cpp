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

constexpr const char* kDisabled =
    "not on OS X version 10.8.2 or greater with a 64bit binary. Accounts features disabled";

SystemAccount account(const std::string& id, const std::string& type, const std::string& name) {
  return {"/accounts/" + id, type, name, true};
}

AccountAccess grant(std::vector<SystemAccount> accounts) {
  return {true, std::nullopt, accounts};
}

class SharingAccounts : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_TRUE(fake.accounts.takeAccessRequests().empty());
  }
  // Completes the one pending access request and answers what the game then receives.
  RecordedMessages complete(AccountAccess access) {
    auto requests = fake.accounts.takeAccessRequests();
    EXPECT_EQ(requests.size(), 1u);
    if (requests.size() == 1) requests[0].completion(std::move(access));
    fake.mainQueue.drain();
    return fake.takeMessages();
  }

  testing::FakePlatform fake;
};

TEST_F(SharingAccounts, NoManagerWithoutAStore) {
  fake.accounts.available = false;
  EXPECT_EQ(SharingManager::init(), nullptr);
  fake.platform.accounts = nullptr;
  EXPECT_EQ(SharingManager::init(), nullptr);
  EXPECT_EQ(fake.log.take(), (std::vector<std::string>{kDisabled, kDisabled}));
}

TEST_F(SharingAccounts, GrantReportsUsernamesInTheStoresOrderAndKeepsTheAccounts) {
  auto manager = SharingManager::init();
  ASSERT_NE(manager, nullptr);
  manager->fetchAccountsWithAccountType("google", nlohmann::json{{"scope", "mail"}});
  auto requests = fake.accounts.takeAccessRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].accountType, "google");
  EXPECT_EQ(requests[0].options, (nlohmann::json{{"scope", "mail"}}));
  const std::vector<SystemAccount> accounts = {account("b", "google", "zoe@example.org"),
                                               account("a", "google", "ann@example.org")};
  requests[0].completion(grant(accounts));
  EXPECT_TRUE(fake.takeMessages().empty());  // queued, never inside the completion
  fake.mainQueue.drain();
  EXPECT_EQ(fake.takeMessages(), (RecordedMessages{{"SharingMac",
                                                    "accessGrantedForAccountsWithUsernames",
                                                    R"(["zoe@example.org","ann@example.org"])",
                                                    {}}}));
  EXPECT_EQ(manager->accountsDictionary(),
            (SharingManager::AccountsDictionary{{"google", accounts}}));
}

TEST_F(SharingAccounts, TwoTypesAreKeptARegrantReplacesAndAnEmptyGrantIsAnEmptyList) {
  auto manager = SharingManager::init();
  manager->fetchAccountsWithAccountType("google", std::nullopt);
  complete(grant({account("a", "google", "ann")}));
  manager->fetchAccountsWithAccountType("owncloud", std::nullopt);
  complete(grant({account("c", "owncloud", "cat")}));
  manager->fetchAccountsWithAccountType("google", std::nullopt);
  EXPECT_EQ(complete(grant({account("d", "google", "dan")})),
            (RecordedMessages{
                {"SharingMac", "accessGrantedForAccountsWithUsernames", R"(["dan"])", {}}}));
  manager->fetchAccountsWithAccountType("imap_smtp", std::nullopt);
  EXPECT_EQ(complete(grant({})),
            (RecordedMessages{{"SharingMac", "accessGrantedForAccountsWithUsernames", "[]", {}}}));
  EXPECT_EQ(manager->accountsDictionary(),
            (SharingManager::AccountsDictionary{{"google", {account("d", "google", "dan")}},
                                                {"owncloud", {account("c", "owncloud", "cat")}},
                                                {"imap_smtp", {}}}));
}

TEST_F(SharingAccounts, RefusalsAreLoggedReportedAndKeepEarlierAccounts) {
  auto manager = SharingManager::init();
  manager->fetchAccountsWithAccountType("google", std::nullopt);
  complete(grant({account("a", "google", "ann")}));
  manager->fetchAccountsWithAccountType("google", std::nullopt);
  EXPECT_EQ(complete({false,
                      AccountStoreError{"The name is not activatable",
                                        "org.freedesktop.DBus.Error.ServiceUnknown: The name is "
                                        "not activatable"},
                      {}}),
            (RecordedMessages{
                {"SharingMac", "accessDeniedToAccounts", "The name is not activatable", {}}}));
  manager->fetchAccountsWithAccountType("google", std::nullopt);
  EXPECT_EQ(complete({false, std::nullopt, {}}),
            (RecordedMessages{{"SharingMac", "accessDeniedToAccounts", "unknown error", {}}}));
  EXPECT_EQ(fake.log.take(),
            (std::vector<std::string>{"error authorizing accounts: "
                                      "org.freedesktop.DBus.Error.ServiceUnknown: The name is not "
                                      "activatable",
                                      "error authorizing accounts: (null)"}));
  EXPECT_EQ(manager->accountsDictionary().at("google"),
            (std::vector<SystemAccount>{account("a", "google", "ann")}));
}

TEST_F(SharingAccounts, ACompletionHandedOverFromAnotherThreadReachesTheGameOnTheMainThread) {
  auto manager = SharingManager::init();
  manager->fetchAccountsWithAccountType("google", std::nullopt);
  auto requests = fake.accounts.takeAccessRequests();
  ASSERT_EQ(requests.size(), 1u);
  manager.reset();  // the completion keeps the manager alive
  std::thread([&] {
    fake.mainQueue.postCallback([completion = requests[0].completion] {
      completion(grant({account("a", "google", "ann")}));
    });
  }).join();
  EXPECT_TRUE(fake.takeMessages().empty());
  fake.mainQueue.drain();
  auto messages = fake.takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].param, R"(["ann"])");
  EXPECT_EQ(messages[0].thread, std::this_thread::get_id());
}

struct OptionsCase {
  const char* name;
  const char* accountType;
  const char* options;
  std::string expectedType;
  std::optional<nlohmann::json> expectedOptions;
  bool readerLogs;
};

class SharingFetchExport : public ::testing::TestWithParam<OptionsCase> {
 protected:
  testing::FakePlatform fake;
};

TEST_P(SharingFetchExport, ConvertsTheTypeByRuleAAndTheOptionsByRuleB) {
  const auto& c = GetParam();
  _sharingFetchAccountsWithAccountType(c.accountType, c.options);
  auto requests = fake.accounts.takeAccessRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].accountType, c.expectedType);
  EXPECT_EQ(requests[0].options, c.expectedOptions);
  auto lines = fake.log.take();
  EXPECT_EQ(lines.size(), c.readerLogs ? 1u : 0u);
  if (c.readerLogs && !lines.empty()) {
    EXPECT_TRUE(lines[0].starts_with("failed to deserialize JSON: ")) << lines[0];
    EXPECT_EQ(lines[0].find("not json"), std::string::npos);
  }
  EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharingFetchExport,
    ::testing::Values(OptionsCase{"null_options", "google", nullptr, "google", std::nullopt, false},
                      OptionsCase{"empty_options", "google", "", "google", std::nullopt, false},
                      OptionsCase{"empty_object", "google", "{}", "google",
                                  nlohmann::json::object(), false},
                      OptionsCase{"object", "owncloud", R"({"k":"v"})", "owncloud",
                                  nlohmann::json{{"k", "v"}}, false},
                      OptionsCase{"not_json", "google", "not json", "google", std::nullopt, true},
                      OptionsCase{"null_type", nullptr, nullptr, "", std::nullopt, false},
                      OptionsCase{"type_not_utf8", "go\xC0\xAF", nullptr, "", std::nullopt, false}),
    testing::caseName);

}  // namespace
}  // namespace parlevo
