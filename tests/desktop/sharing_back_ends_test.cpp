// The account store and the share services of the Linux back end themselves, in the
// UI-thread mode, against the fakes of the core: GNOME Online Accounts played by
// dbusmock with our template. Every answer, whichever thread has it, must reach the
// core as a platform callback of the main queue and run on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "fake_platform.h"
#include "platform/linux/default_context.h"
#include "platform/linux/goa_account_store.h"
#include "platform/linux/portal_share_services.h"
#include "sharing_desktop.h"

namespace parlevo::testing {
namespace {

using namespace std::chrono_literals;

// The one account, as a grant lists it.
const SystemAccount amy{"/org/gnome/OnlineAccounts/Accounts/a_amy", "google", "amy@example.org",
                        true};

// Where each outcome ran.
struct Ran {
  std::thread::id thread;
  std::string text;
};

class Delegate final : public ShareServiceDelegate {
 public:
  explicit Delegate(std::optional<Ran>& ran) : ran_(ran) {}
  void didShareItems() override { ran_ = Ran{std::this_thread::get_id(), "shared"}; }
  void didFailToShareItems(const std::string& description) override {
    ran_ = Ran{std::this_thread::get_id(), description};
  }

 private:
  std::optional<Ran>& ran_;
};

class SharingBackEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    goa = std::make_unique<BusService>(dbusmock({"--template", PARLEVO_GOA_TEMPLATE}),
                                       "org.gnome.OnlineAccounts");
    g_variant_unref(callService(
        "org.gnome.OnlineAccounts", "/org/gnome/OnlineAccounts", "org.freedesktop.DBus.Mock",
        "AddAccount",
        g_variant_new("(sssss)", "a_amy", "google", "amy@example.org", "oauth2", "TOK-amy")));
  }

  // The outcome that `start` leads to: queued as a platform callback, ahead of a task
  // queued before it, and run by the main queue on this thread only.
  Ran outcomeOf(const std::function<void(std::optional<Ran>&)>& start) {
    std::optional<Ran> ran;
    bool taskRan = false;
    fake.mainQueue.post([&] {
      EXPECT_TRUE(ran.has_value()) << "the answer came as a task, not a platform callback";
      taskRan = true;
    });
    start(ran);
    // The reply comes on the UI thread, which may only queue it.
    for (int i = 0; i < 500 && fake.mainQueue.pendingCount() < 2; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(ran.has_value()) << "the answer ran before the main queue did";
    EXPECT_EQ(fake.mainQueue.runPending(), 2u);
    EXPECT_TRUE(taskRan);
    if (!ran) return {};
    EXPECT_EQ(ran->thread, std::this_thread::get_id());
    return *ran;
  }

  FakePlatform fake;
  // The UI thread runs until the process ends.
  static inline DefaultContext* context = new DefaultContext(ThreadMode::uiThread);
  GoaAccountStore accounts{*context};
  PortalShareServices shares{*context};
  std::unique_ptr<BusService> goa;
};

TEST_F(SharingBackEnds, AGrantAndATokenRunOnTheMainThread) {
  const Ran granted = outcomeOf([&](std::optional<Ran>& ran) {
    accounts.requestAccessToAccounts("google", std::nullopt, [&ran](AccountAccess access) {
      ran = Ran{std::this_thread::get_id(),
                access.accounts.size() == 1 ? access.accounts[0].username : "?"};
    });
  });
  EXPECT_EQ(granted.text, "amy@example.org");
  const Ran token = outcomeOf([&](std::optional<Ran>& ran) {
    accounts.requestAccessToken(amy, "google", [&ran](AccountToken answer) {
      ran = Ran{std::this_thread::get_id(), answer.accessToken.value_or(answer.errorDescription)};
    });
  });
  EXPECT_EQ(token.text, "TOK-amy");
}

TEST_F(SharingBackEnds, FailuresTakeTheSameRoad) {
  auto token = [&](const SystemAccount& account, const std::string& service) {
    return outcomeOf([&](std::optional<Ran>& ran) {
      accounts.requestAccessToken(account, service, [&ran](AccountToken answer) {
        ran = Ran{std::this_thread::get_id(), answer.errorDescription};
      });
    });
  };
  // Found at the call, on the main thread.
  EXPECT_EQ(token(amy, "owncloud").text,
            "account amy@example.org does not belong to service owncloud");
  EXPECT_EQ(outcomeOf([&](std::optional<Ran>& ran) {
              shares.performWithItems("org.freedesktop.portal.OpenURI",
                                      {{ShareItem::Kind::text, "hello"}},
                                      std::make_shared<Delegate>(ran));
            }).text,
            "org.freedesktop.portal.OpenURI cannot share these items");
  // Answered by the service, on the UI thread: the object has no such interface.
  SystemAccount gone = amy;
  gone.identifier = "/org/gnome/OnlineAccounts/Accounts/none";
  EXPECT_EQ(token(gone, "google").text,
            "Method \"GetAccessToken\" with signature \"\" on interface "
            "\"org.gnome.OnlineAccounts.OAuth2Based\" doesn't exist\n");
}

}  // namespace
}  // namespace parlevo::testing
