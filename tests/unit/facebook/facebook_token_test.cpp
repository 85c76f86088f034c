/*
 * Checks how a token's lifetime becomes an expiry and how PersistedToken keeps the token: its text
 * in the credential store, its permissions, expiry and application id in the defaults. A write
 * runs on the store queue and its answer comes back on the main queue; until then reads are served
 * from memory. The fixture holds store work until told, so tests can look at each state in
 * between, and they have to settle both queues and take their log lines before they end. A fresh
 * PersistedToken stands for the next run, since it sees only what the stores hold.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>

#include "facebook/facebook_authentication_token.h"
#include "facebook/persisted_token.h"
#include "facebook/persisted_token_keys.h"
#include "fake_platform.h"
#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace persisted_token_keys;

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// Expected both when the credential store refuses a token and when the exit gives up waiting for a
// write.
constexpr const char* kUnavailableLine =
    "could not keep the access token in the credential store; it is kept for this run only";

// Stored by earlier versions: a rename would lose every user's login.
TEST(PersistedTokenKeys, AreTheNamesEarlierVersionsWrote) {
  // The odd spelling of this key counts as well: it is the literal name under which the entry is
  // looked up.
  EXPECT_STREQ(kToken, "FBAStoreccessToken");
  EXPECT_STREQ(kExpiry, "FBStoreTokenExpiry");
  EXPECT_STREQ(kPermissions, "FBStoreAccessPermissions");
  EXPECT_STREQ(kApplicationId, "FBStoreApplicationID");
}

class TokenTest : public ::testing::Test {
 protected:
  // Set before any test body runs, so a write stays queued until the test calls runAll() or
  // answer().
  TokenTest() { fake.storeQueue.mode = testing::FakeBackgroundQueue::Mode::whenTold; }
  void TearDown() override {
    EXPECT_EQ(fake.storeQueue.pendingCount(), 0u);
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
  }
  // The fake clock stands still during a test, so now() + 60s taken after a write equals the
  // expiry computed before it.
  TimePoint now() const { return fake.clock.current; }
  // The store queue's work and its answers on the main queue, until both are idle.
  void answer() {
    // The operands of + may run in either order. The loop ends only after a pass in which both
    // queues did nothing, so an answer queued by store work, or work queued by an answer, is still
    // picked up.
    while (fake.storeQueue.runAll() + fake.mainQueue.drain() > 0) {
    }
  }
  void writeAndAnswer(PersistedToken& persisted, const FacebookAuthenticationToken& token,
                      const std::optional<std::string>& appId = "app") {
    persisted.write(token, appId);
    answer();
  }

  testing::FakePlatform fake;
};

struct ExpiryCase {
  const char* name;
  // The lifetime as given to the constructor: zero of either sign means no expiry, and a negative
  // number gives a moment already past.
  double seconds;
  std::optional<std::chrono::system_clock::duration> fromNow;  // absent: never expires
};

class TokenExpiry : public TokenTest, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(TokenExpiry, CountsFromTheClock) {
  FacebookAuthenticationToken token("tok", GetParam().seconds, "email");
  EXPECT_EQ(token.authenticationToken(), "tok");
  EXPECT_EQ(token.permissions(), "email");
  std::optional<TimePoint> expected;
  if (GetParam().fromNow) expected = now() + *GetParam().fromNow;
  EXPECT_EQ(token.expiry(), expected);
}

// Fractions of a second survive, so 3600.5 becomes 3600 s plus 500 ms. Negative zero compares
// equal to zero and therefore never expires, while -10 yields an expiry ten seconds ago.
INSTANTIATE_TEST_SUITE_P(Cases, TokenExpiry,
                         ::testing::Values(ExpiryCase{"zero_never_expires", 0, std::nullopt},
                                           ExpiryCase{"negative_zero_never_expires", -0.0,
                                                      std::nullopt},
                                           ExpiryCase{"one_hour", 3600, 3600s},
                                           ExpiryCase{"fraction", 3600.5, 3600s + 500ms},
                                           ExpiryCase{"passed", -10, -10s}),
                         testing::caseName);

TEST_F(TokenTest, LifetimesPastTheClocksRangeStopAtItsEnds) {
  // Converting a double that does not fit into an integer tick count is undefined in C++, so the
  // lifetime has to be limited first: 1e300 and infinity end at the latest time point, -1e300 at
  // the earliest.
  EXPECT_EQ(FacebookAuthenticationToken("t", 1e300, std::nullopt).expiry(), TimePoint::max());
  EXPECT_EQ(FacebookAuthenticationToken("t", std::numeric_limits<double>::infinity(), std::nullopt)
                .expiry(),
            TimePoint::max());
  EXPECT_EQ(FacebookAuthenticationToken("t", -1e300, std::nullopt).expiry(), TimePoint::min());
}

TEST_F(TokenTest, WriteKeepsTheTextInTheCredentialStoreOnly) {
  // Both entries are left from an earlier save. The write has to remove the token text from the
  // defaults and replace the expiry with now + 60 s.
  fake.defaults.entries[kToken] = std::string("legacy");
  fake.defaults.entries[kExpiry] = now();
  PersistedToken persisted;
  writeAndAnswer(persisted, FacebookAuthenticationToken("secret-token", 60, "email,user_likes"));
  EXPECT_EQ(fake.credentials.items, (std::map<std::string, std::string>{{kToken, "secret-token"}}));
  EXPECT_EQ(fake.defaults.entries,
            (std::map<std::string, DefaultsValue>{{kExpiry, now() + 60s},
                                                  {kPermissions, std::string("email,user_likes")},
                                                  {kApplicationId, std::string("app")}}));

  // A token that never expires takes away the expiry an earlier one left.
  writeAndAnswer(persisted, FacebookAuthenticationToken("other", 0, ""));
  EXPECT_EQ(fake.credentials.items.at(kToken), "other");
  // Empty permissions are stored as an empty string rather than left out, because a token without
  // a permissions entry is not revived.
  EXPECT_EQ(fake.defaults.entries,
            (std::map<std::string, DefaultsValue>{{kPermissions, std::string()},
                                                  {kApplicationId, std::string("app")}}));
}

// A game may quit right after its token was reported: the exit waits for the write.
TEST_F(TokenTest, TheExitWaitsForTheWriteAndSaysWhenItWasLeft) {
  PersistedToken persisted;
  EXPECT_EQ(fake.storeQueue.exitLimit, 2s);
  // Calling an empty std::function throws, so the handler that the constructor installed is
  // checked before it is called as an exit would call it.
  ASSERT_TRUE(fake.storeQueue.abandonedAtExit);
  fake.storeQueue.abandonedAtExit();
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{kUnavailableLine});
}

// The exit waits for the store queue only: a token reported while an earlier one was
// still being written is on that queue already, not waiting for the main queue.
TEST_F(TokenTest, AWriteDuringAnotherIsOnTheStoreQueueAtOnce) {
  PersistedToken persisted;
  persisted.write(FacebookAuthenticationToken("first", 60, "email"), "app");
  EXPECT_EQ(fake.storeQueue.runAll(), 1u);  // its answer still waits for the main queue
  persisted.write(FacebookAuthenticationToken("second", 60, "user_likes"), "app");
  // The result is 1 although the answer to the first write is still undelivered. A write that
  // waited for that answer would not be on the queue yet and would be lost at exit.
  EXPECT_EQ(fake.storeQueue.runAll(), 1u);
  EXPECT_EQ(fake.credentials.items.at(kToken), "second");
  EXPECT_EQ(fake.defaults.entries.at(kPermissions), DefaultsValue(std::string("user_likes")));
  answer();
  // Both writes had started, so both reached the store, unlike writes that are overtaken while
  // still queued.
  EXPECT_EQ(fake.credentials.stores, 2);
  EXPECT_TRUE(fake.log.take().empty());
  persisted.write(FacebookAuthenticationToken("second", 60, "user_likes"), "app");
  EXPECT_EQ(fake.storeQueue.runAll(), 0u) << "what the stores hold is not written again";
}

TEST_F(TokenTest, WritingWhatTheStoresAlreadyHoldIsSkipped) {
  PersistedToken persisted;
  const FacebookAuthenticationToken token("tok", 60, "email");
  writeAndAnswer(persisted, token);
  // The object compares a write with what it remembers of the stores and does not look them up, so
  // it does not notice this change and skips the write.
  fake.credentials.items.clear();  // a second store call would put it back
  writeAndAnswer(persisted, token);
  EXPECT_TRUE(fake.credentials.items.empty());
  EXPECT_EQ(fake.credentials.stores, 1);

  // Only the expiry differs from the last write, and that is enough for the token to be written
  // again.
  writeAndAnswer(persisted, FacebookAuthenticationToken("tok", 120, "email"));
  EXPECT_EQ(fake.credentials.items.at(kToken), "tok");
  EXPECT_EQ(fake.defaults.entries.at(kExpiry), DefaultsValue(now() + 120s));

  // What a read finds is what counts next.
  fake.credentials.items[kToken] = "changed elsewhere";
  persisted.read("app");
  writeAndAnswer(persisted, token);
  EXPECT_EQ(fake.credentials.items.at(kToken), "tok");
}

TEST_F(TokenTest, ATokenReadFromTheOlderDefaultsEntryIsMovedOnItsNextWrite) {
  fake.defaults.entries[kToken] = std::string("legacy");
  fake.defaults.entries[kPermissions] = std::string("email");
  PersistedToken persisted;
  auto revived = persisted.read("app");
  ASSERT_TRUE(revived);
  // The token equals what was just read, yet this write must not be skipped as a repeat: it is
  // what moves the text into the credential store and removes it from the defaults.
  writeAndAnswer(persisted, *revived);
  EXPECT_EQ(fake.credentials.items.at(kToken), "legacy");
  EXPECT_EQ(fake.defaults.entries.count(kToken), 0u);
}

struct RevivalCase {
  const char* name;
  std::function<void(testing::FakePlatform&, TimePoint now)> arrange;
  // When false, the token, permissions and expiry fields below are not compared.
  bool revived;
  std::string token;
  std::string permissions;
  std::optional<TimePoint> expiry;
};

class Revival : public TokenTest, public ::testing::WithParamInterface<RevivalCase> {};

// The case list is built without a fixture, so its expected expiries cannot ask the fake clock.
// They use this constant, and the test first asserts that the clock shows the same moment.
constexpr auto kNow = TimePoint(std::chrono::seconds(1'800'000'000));

TEST_P(Revival, ReadsTheThreeEntries) {
  ASSERT_EQ(now(), kNow);
  GetParam().arrange(fake, now());
  const auto before = fake.defaults.entries;
  const auto credentialsBefore = fake.credentials.items;
  // A temporary object has no token in memory, so the result comes from the stores alone.
  std::optional<FacebookAuthenticationToken> token = PersistedToken().read("app");
  ASSERT_EQ(token.has_value(), GetParam().revived);
  if (token) {
    EXPECT_EQ(token->authenticationToken(), GetParam().token);
    EXPECT_EQ(token->permissions(), GetParam().permissions);
    EXPECT_EQ(token->expiry(), GetParam().expiry);
  }
  // Reading never removes anything.
  EXPECT_EQ(fake.defaults.entries, before);
  EXPECT_EQ(fake.credentials.items, credentialsBefore);
}

// An absent expiry leaves an existing expiry entry as it is. No application id is stored, so the
// token can be revived for whichever id is asked for.
void storeAll(testing::FakePlatform& f, std::optional<TimePoint> expiry, std::string permissions) {
  f.credentials.items[kToken] = "tok";
  f.defaults.entries[kPermissions] = std::move(permissions);
  if (expiry) f.defaults.entries[kExpiry] = *expiry;
}

// Reviving needs a token text and a permissions entry, and an empty permissions text counts as
// present. A passed expiry does not prevent it: the token comes back with that moment, and the
// caller has to judge it. An expiry of the wrong type becomes the earliest time point, so it
// counts as long past rather than as never expiring.
INSTANTIATE_TEST_SUITE_P(
    Cases, Revival,
    ::testing::Values(
        RevivalCase{"nothing", [](auto&, auto) {}, false, "", "", std::nullopt},
        RevivalCase{"token_without_permissions",
                    [](auto& f, auto) { f.credentials.items[kToken] = "tok"; }, false, "", "",
                    std::nullopt},
        RevivalCase{"permissions_without_token",
                    [](auto& f, auto) { f.defaults.entries[kPermissions] = std::string("e"); },
                    false, "", "", std::nullopt},
        RevivalCase{"all_three", [](auto& f, auto n) { storeAll(f, n + 60s, "email"); }, true,
                    "tok", "email", kNow + 60s},
        RevivalCase{"empty_permission_text", [](auto& f, auto) { storeAll(f, std::nullopt, ""); },
                    true, "tok", "", std::nullopt},
        RevivalCase{"no_expiry_never_expires",
                    [](auto& f, auto) { storeAll(f, std::nullopt, "email"); }, true, "tok", "email",
                    std::nullopt},
        RevivalCase{"expiry_equal_to_now_keeps_its_moment",
                    [](auto& f, auto n) { storeAll(f, n, "email"); }, true, "tok", "email", kNow},
        RevivalCase{"passed_expiry_comes_back_passed",
                    [](auto& f, auto n) { storeAll(f, n - 1h, "email"); }, true, "tok", "email",
                    kNow - 1h},
        RevivalCase{"legacy_defaults_token",
                    [](auto& f, auto) {
                      f.defaults.entries[kToken] = std::string("old");
                      f.defaults.entries[kPermissions] = std::string("email");
                    },
                    true, "old", "email", std::nullopt},
        RevivalCase{"credential_store_wins_over_legacy",
                    [](auto& f, auto) {
                      storeAll(f, std::nullopt, "email");
                      f.defaults.entries[kToken] = std::string("old");
                    },
                    true, "tok", "email", std::nullopt},
        RevivalCase{"expiry_not_a_date_counts_as_passed",
                    [](auto& f, auto) {
                      storeAll(f, std::nullopt, "email");
                      f.defaults.entries[kExpiry] = std::string("tomorrow");
                    },
                    true, "tok", "email", TimePoint::min()}),
    testing::caseName);

TEST_F(TokenTest, WithoutACredentialStoreNothingStaysOnDiskAndTheRunKeepsTheToken) {
  // A complete older login is in place first, so the refused write has something to clear: its
  // permissions and expiry must not remain beside a token that was not saved.
  storeAll(fake, now() + 1h, "email");
  fake.defaults.entries[kToken] = std::string("legacy");
  fake.credentials.available = false;
  PersistedToken persisted;
  writeAndAnswer(persisted, FacebookAuthenticationToken("secret-token", 60, "user_likes"));

  EXPECT_TRUE(fake.defaults.entries.empty());
  const auto lines = fake.log.take();
  EXPECT_EQ(lines, std::vector<std::string>{kUnavailableLine});
  // The log may say that the token was not kept, but it must not contain the token's text.
  for (const auto& line : lines) EXPECT_EQ(line.find("secret-token"), std::string::npos);

  auto revived = persisted.read("app");
  ASSERT_TRUE(revived);
  EXPECT_EQ(revived->authenticationToken(), "secret-token");
  EXPECT_EQ(revived->permissions(), "user_likes");
  EXPECT_EQ(revived->expiry(), now() + 60s);
  EXPECT_FALSE(PersistedToken().read("app")) << "kept in this object's memory only";

  // Once the store works again, what it holds is what counts.
  fake.credentials.available = true;
  writeAndAnswer(persisted, FacebookAuthenticationToken("next", 0, "email"));
  EXPECT_EQ(persisted.read("app")->authenticationToken(), "next");
  // Reads stop finding the token as soon as this returns; the entries are checked only after both
  // queues have run.
  persisted.remove();
  EXPECT_FALSE(persisted.read("app"));
  answer();
  EXPECT_TRUE(fake.credentials.items.empty());
  EXPECT_TRUE(fake.defaults.entries.empty());
}

TEST_F(TokenTest, RemoveTakesEveryEntryAndTheRunsToken) {
  fake.credentials.available = false;
  PersistedToken persisted;
  // The store is refused here, so this token exists only in the object's memory. With the stores
  // filled afterwards, remove() has to clear the memory, the credential store and the defaults,
  // including the older token entry.
  writeAndAnswer(persisted, FacebookAuthenticationToken("t", 0, "email"));
  fake.log.take();
  fake.credentials.available = true;
  storeAll(fake, now(), "email");
  fake.defaults.entries[kToken] = std::string("legacy");
  persisted.remove();
  EXPECT_FALSE(persisted.read("app"));
  answer();
  EXPECT_TRUE(fake.credentials.items.empty());
  EXPECT_TRUE(fake.defaults.entries.empty());
  // Repeated after the queues have run, so an answer arriving late must not bring the token back.
  EXPECT_FALSE(persisted.read("app"));
}

TEST_F(TokenTest, APendingWriteRevivesAtOnceAndWritesTheDefaultsOnlyAfterTheStore) {
  storeAll(fake, now() + 1h, "old");
  PersistedToken persisted;
  persisted.write(FacebookAuthenticationToken("new", 60, "email"), "app");
  EXPECT_EQ(fake.credentials.items.at(kToken), "tok") << "nothing waits for the store";
  EXPECT_EQ(fake.defaults.entries.at(kPermissions), DefaultsValue(std::string("old")));
  // The stores still hold the old login here, so "new" can only come from the pending write in
  // memory.
  auto revived = persisted.read("app");
  ASSERT_TRUE(revived);
  EXPECT_EQ(revived->authenticationToken(), "new");
  EXPECT_EQ(revived->permissions(), "email");

  EXPECT_EQ(fake.storeQueue.runAll(), 1u);
  EXPECT_EQ(fake.credentials.items.at(kToken), "new");
  EXPECT_EQ(fake.defaults.entries,
            (std::map<std::string, DefaultsValue>{{kExpiry, now() + 60s},
                                                  {kPermissions, std::string("email")},
                                                  {kApplicationId, std::string("app")}}));
  // Checked before the main queue is drained: a fresh object finds the complete login as soon as
  // the store job has run, without waiting for its answer.
  EXPECT_EQ(PersistedToken().read("app")->authenticationToken(), "new");
  fake.mainQueue.drain();
}

TEST_F(TokenTest, AFailedPendingWriteRemovesEverythingAndKeepsTheTokenForTheRun) {
  storeAll(fake, now() + 1h, "old");
  PersistedToken persisted;
  persisted.write(FacebookAuthenticationToken("secret-token", 60, "email"), "app");
  fake.credentials.available = false;  // the service went away meanwhile
  answer();
  // Available again, so the reads below meet a working store and cannot come back empty merely
  // because it is down.
  fake.credentials.available = true;
  // The old text could not be removed either; without its entries it revives nothing.
  EXPECT_TRUE(fake.defaults.entries.empty());
  const auto lines = fake.log.take();
  EXPECT_EQ(lines, std::vector<std::string>{kUnavailableLine});
  for (const auto& line : lines) EXPECT_EQ(line.find("secret-token"), std::string::npos);
  EXPECT_EQ(persisted.read("app")->authenticationToken(), "secret-token");
  EXPECT_FALSE(PersistedToken().read("app"));
}

TEST_F(TokenTest, OfTwoQuickWritesTheLaterOneWins) {
  PersistedToken persisted;
  persisted.write(FacebookAuthenticationToken("first", 60, "email"), "app");
  persisted.write(FacebookAuthenticationToken("second", 120, "user_likes"), "app");
  persisted.write(FacebookAuthenticationToken("third", 0, "publish"), "app");
  // The latest write answers reads at once, even though none of the three has reached the store.
  EXPECT_EQ(persisted.read("app")->authenticationToken(), "third");
  answer();
  EXPECT_EQ(fake.credentials.stores, 1) << "writes overtaken before they started are passed over";
  EXPECT_EQ(fake.credentials.items.at(kToken), "third");
  EXPECT_EQ(fake.defaults.entries,
            (std::map<std::string, DefaultsValue>{{kPermissions, std::string("publish")},
                                                  {kApplicationId, std::string("app")}}));
  EXPECT_EQ(PersistedToken().read("app")->authenticationToken(), "third");

  // Going back to the token being written while another waits still counts.
  persisted.write(FacebookAuthenticationToken("a", 0, "email"), "app");
  persisted.write(FacebookAuthenticationToken("b", 0, "email"), "app");
  // This must not be dropped as a repeat of the first "a": the "b" queued between them would then
  // be the last one written.
  persisted.write(FacebookAuthenticationToken("a", 0, "email"), "app");
  answer();
  EXPECT_EQ(fake.credentials.items.at(kToken), "a");
}

TEST_F(TokenTest, RemovingDuringAPendingWriteLeavesNothingBehind) {
  struct Case {
    const char* name;
    // Whether the credential store works when the queued jobs run, which is after remove() was
    // called.
    bool storeAnswers;
  };
  for (const Case& c : {Case{"stored", true}, Case{"not_stored", false}}) {
    SCOPED_TRACE(c.name);
    PersistedToken persisted;
    persisted.write(FacebookAuthenticationToken("tok", 60, "email"), "app");
    persisted.write(FacebookAuthenticationToken("later", 60, "email"), "app");
    // Two writes are queued at this point, and neither may put its token back once the removal has
    // been asked for.
    persisted.remove();
    EXPECT_FALSE(persisted.read("app"));
    fake.credentials.available = c.storeAnswers;
    // No log line is taken in either case, so a store that fails after the removal has to stay
    // silent, or the tear-down fails.
    answer();
    fake.credentials.available = true;
    EXPECT_TRUE(fake.credentials.items.empty());
    EXPECT_TRUE(fake.defaults.entries.empty());
    EXPECT_FALSE(persisted.read("app"));
    EXPECT_FALSE(PersistedToken().read("app"));
  }
}

TEST_F(TokenTest, APendingWriteFinishesAfterItsObjectIsGone) {
  // The object is destroyed at the end of this statement, before the queue runs, so the queued job
  // must own everything it needs.
  std::make_unique<PersistedToken>()->write(FacebookAuthenticationToken("tok", 0, "email"), "app");
  answer();
  EXPECT_EQ(PersistedToken().read("app")->authenticationToken(), "tok");
}

// In the editor every project runs in the one application "Unity": a token obtained
// for one application id is not revived for another.
TEST_F(TokenTest, RevivesOnlyForTheApplicationIdItWasKeptFor) {
  struct Case {
    const char* name;
    std::optional<std::string> storedFor;  // absent: written before the id was kept
    std::optional<std::string> readFor;
    bool revived;
  };
  const std::vector<Case> cases = {
      {"same_id", "A", "A", true},
      {"other_id", "A", "B", false},
      {"kept_without_id_serves_every_id", std::nullopt, "B", true},
      {"id_kept_but_none_given", "A", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning whole maps also drops the application id entry left by the case before.
    fake.credentials.items = {{kToken, "tok"}};
    fake.defaults.entries = {{kPermissions, std::string("email")}};
    if (c.storedFor) fake.defaults.entries[kApplicationId] = *c.storedFor;
    const auto before = fake.defaults.entries;
    EXPECT_EQ(PersistedToken().read(c.readFor).has_value(), c.revived);
    EXPECT_EQ(fake.defaults.entries, before) << "another application's entries stay";
  }
}

TEST_F(TokenTest, ATokenKeptForThisRunOnlyIsNotRevivedForAnotherId) {
  fake.credentials.available = false;
  PersistedToken persisted;
  writeAndAnswer(persisted, FacebookAuthenticationToken("t", 0, "email"), "A");
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{kUnavailableLine});
  EXPECT_TRUE(persisted.read("A"));
  EXPECT_FALSE(persisted.read("B"));
  // While this write is pending, memory holds "u" for "A", so the id has to be compared for
  // pending tokens as well as for those kept after a refusal.
  persisted.write(FacebookAuthenticationToken("u", 0, "email"), "A");
  EXPECT_FALSE(persisted.read("B")) << "nor while it is being written";
  EXPECT_EQ(persisted.read("A")->authenticationToken(), "u");
  answer();
  // The second write was refused too and logged its own line, which is taken here for the
  // tear-down.
  fake.log.take();
}

TEST_F(TokenTest, TheSameTokenForAnotherIdIsWrittenAgainWithThatId) {
  PersistedToken persisted;
  const FacebookAuthenticationToken token("tok", 0, "email");
  // An absent id writes no application id entry. The next write has the same text, permissions and
  // expiry, so only the id can make it count as new.
  writeAndAnswer(persisted, token, std::nullopt);
  EXPECT_EQ(fake.defaults.entries.count(kApplicationId), 0u);
  writeAndAnswer(persisted, token, "B");
  EXPECT_EQ(fake.credentials.stores, 2);
  EXPECT_EQ(fake.defaults.entries.at(kApplicationId), DefaultsValue(std::string("B")));
}

// The keyring and the disk may hang: a write only queues work on the store queue,
// and its clean-up after a refused store runs there too, never on the main queue.
TEST_F(TokenTest, KeyringAndDefaultsAreTouchedOnlyOnTheStoreQueue) {
  for (bool available : {true, false}) {
    SCOPED_TRACE(available ? "stored" : "refused");
    storeAll(fake, now() + 1h, "old");
    // Snapshots are taken in each pass because the fake platform, with its store counter, is
    // shared by both.
    const auto entries = fake.defaults.entries;
    const auto items = fake.credentials.items;
    const int stores = fake.credentials.stores;
    fake.credentials.available = available;
    PersistedToken persisted;
    persisted.write(FacebookAuthenticationToken("new", 0, "email"), "app");
    // With the write still on the store queue, running the main queue alone must leave both stores
    // and the counter unchanged.
    fake.mainQueue.drain();
    EXPECT_EQ(fake.defaults.entries, entries);
    EXPECT_EQ(fake.credentials.items, items);
    EXPECT_EQ(fake.credentials.stores, stores);
    EXPECT_EQ(persisted.read("app")->authenticationToken(), "new");

    // One job is enough in both passes, so the clean-up after a refusal belongs to the job that
    // tried the store. The entries differ from the snapshot either way: replaced when stored,
    // cleared when refused.
    EXPECT_EQ(fake.storeQueue.runAll(), 1u);
    EXPECT_NE(fake.defaults.entries, entries);
    fake.mainQueue.drain();
    fake.credentials.available = true;
    fake.log.take();
  }
}

// A login after init costs no keyring round trip: what the stores held is known until
// this object changes them.
TEST_F(TokenTest, LastReadAnswersFromMemoryUntilThisObjectChangesTheStores) {
  storeAll(fake, now() + 1h, "email");
  // Without this entry the token would serve every id, and the request for "other" below would
  // find it.
  fake.defaults.entries[kApplicationId] = std::string("app");
  PersistedToken persisted;
  EXPECT_EQ(persisted.read("app")->authenticationToken(), "tok");
  EXPECT_EQ(persisted.lastRead("app")->authenticationToken(), "tok");
  // The count shows which calls reach the credential store: read() makes the first lookup and
  // lastRead() for the same id adds none. The other id makes it 2, the call after the write 3 and
  // the call after the removal 4.
  EXPECT_EQ(fake.credentials.lookups, 1);
  EXPECT_FALSE(persisted.lastRead("other")) << "another id reads the stores";
  EXPECT_EQ(fake.credentials.lookups, 2);

  writeAndAnswer(persisted, FacebookAuthenticationToken("new", 0, "email"));
  EXPECT_EQ(persisted.lastRead("app")->authenticationToken(), "new");
  EXPECT_EQ(fake.credentials.lookups, 3);
  persisted.remove();
  answer();
  EXPECT_FALSE(persisted.lastRead("app"));
  EXPECT_EQ(fake.credentials.lookups, 4);
  EXPECT_FALSE(persisted.lastRead("app"));
  EXPECT_EQ(fake.credentials.lookups, 4) << "nothing found is known too";
}

// A keyring that did not answer at init (locked, slow) is asked again by the next login,
// which then finds the token the defaults promised.
TEST_F(TokenTest, ATokenTheKeyringDidNotGiveIsAskedForAgain) {
  storeAll(fake, now() + 1h, "email");
  fake.credentials.available = false;
  PersistedToken persisted;
  // The permissions are there but the token text is not, so this miss must not be remembered as an
  // empty store. The lookup count of 2 shows that lastRead() asked again.
  EXPECT_FALSE(persisted.read("app"));
  fake.credentials.available = true;
  EXPECT_EQ(persisted.lastRead("app")->authenticationToken(), "tok");
  EXPECT_EQ(fake.credentials.lookups, 2);
}

}  // namespace
}  // namespace parlevo
