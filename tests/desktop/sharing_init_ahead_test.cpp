// The built plug-in in a fresh process: _facebookInit asks the bus about the account
// store and the share portal without waiting, and the first sharing calls take those
// answers, not the bus as it is by then.
#include <gtest/gtest.h>

#include "sharing_desktop.h"

namespace parlevo::testing {
namespace {

TEST(SharingAfterInit, TheFirstCallsTakeTheAnswersAskedAtInit) {
  LogCapture log;
  SharingPlugin plugin;
  plugin.facebookInit("4242");
  auto goa = accountsServiceWithoutAccounts();
  ASSERT_TRUE(nameHasOwner("org.gnome.OnlineAccounts"));
  plugin.sharingFetchAccountsWithAccountType("google", nullptr);
  EXPECT_EQ(plugin.pumpForMessages(1, std::chrono::milliseconds(200)), RecordedMessages{});
  EXPECT_EQ(log.take(), std::vector<std::string>{kAccountsDisabledLine});
}

}  // namespace
}  // namespace parlevo::testing
