// The built plug-in on a session bus with neither online accounts nor a portal, and
// nothing that could start them: the accounts and share features are off.
#include <gtest/gtest.h>

#include "sharing_desktop.h"

namespace parlevo::testing {
namespace {

TEST(SharingWithoutServices, AccountsAndSharesAreDisabledWithTheirLines) {
  LogCapture log;
  SharingPlugin plugin;
  plugin.sharingFetchAccountsWithAccountType("google", nullptr);
  plugin.sharingPerformRequestWithAccount("google", "amy", "https://127.0.0.1:9/", 0, nullptr);
  EXPECT_EQ(plugin.sharingCanShareItems(R"(["hello"])", "org.freedesktop.portal.Email"), 0);
  plugin.sharingShareItems(R"(["hello"])", "org.freedesktop.portal.Email");
  EXPECT_EQ(plugin.pumpForMessages(1, std::chrono::milliseconds(200)), RecordedMessages{});
  EXPECT_EQ(log.take(), (std::vector<std::string>{kAccountsDisabledLine, kAccountsDisabledLine,
                                                  kSharesDisabledLine, kSharesDisabledLine}));
}

// The bus is asked once per service: a service that comes later in the run is not seen,
// so no later call of the game waits for the bus again.
TEST(SharingWithoutServices, TheFirstAnswerStandsForTheRun) {
  LogCapture log;
  SharingPlugin plugin;
  plugin.sharingFetchAccountsWithAccountType("google", nullptr);
  auto goa = accountsServiceWithoutAccounts();
  ASSERT_TRUE(nameHasOwner("org.gnome.OnlineAccounts"));
  plugin.sharingFetchAccountsWithAccountType("google", nullptr);
  EXPECT_EQ(plugin.pumpForMessages(1, std::chrono::milliseconds(200)), RecordedMessages{});
  EXPECT_EQ(log.take(), (std::vector<std::string>{kAccountsDisabledLine, kAccountsDisabledLine}));
}

}  // namespace
}  // namespace parlevo::testing
