// Runs inside tests/desktop/session.sh; each CTest registration picks its cases with
// a filter that matches the session it starts (keyring, locked, no service, no bus).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "fake_platform.h"
#include "platform/linux/secret_credential_store.h"

namespace parlevo {
namespace {

namespace fs = std::filesystem;
// Nearly every call uses this one name, so cases run in one session share a single keyring item.
// That is why they remove it before they rely on its absence and again when they finish.
constexpr const char* kName = "FBAStoreccessToken";

// The result is held in a variable while the clock is read, so the call has to return a value; a
// void call does not compile here. The time is printed for the reader and not checked.
template <typename Call>
auto timed(const char* what, Call call) {
  auto start = std::chrono::steady_clock::now();
  auto result = call();
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  std::printf("%s took %.1f ms\n", what, ms.count());
  return result;
}

class CredentialStoreTest : public ::testing::Test {
 public:
  // The application name is part of what identifies an item, as ItemsBelongToOneHostApplication
  // shows, so it is set before a test body can make a store.
  CredentialStoreTest() { fake.environment.values["PARLEVO_APP_NAME"] = "CredentialTest"; }
  void TearDown() override {
    // Every wait ran on the store's own context: nothing was left for the default one.
    EXPECT_FALSE(g_main_context_pending(nullptr));
    // A drain that ran nothing shows that no call left work posted to the main queue.
    EXPECT_EQ(fake.mainQueue.drain(), 0u);
    // This holds for the failing sessions too: a missing library, a locked collection or an absent
    // service must be reported by the return value and not by a log line.
    EXPECT_TRUE(fake.log.take().empty());
  }
  // A store from a worker thread, as the persisted token makes it.
  static bool storeOnWorker(SecretCredentialStore& store, const char* what,
                            const std::string& secret) {
    // The worker writes this and the caller reads it after join, which orders the two accesses, so
    // a plain bool is enough.
    bool stored = false;
    std::thread([&] { stored = timed(what, [&] { return store.store(kName, secret); }); }).join();
    return stored;
  }
  testing::FakePlatform fake;
};

using KeyringTest = CredentialStoreTest;

TEST_F(KeyringTest, ThreadsTakeTurnsOnOneConnection) {
  SecretCredentialStore store;
  // An item left by an earlier case would otherwise still be there when the first store runs.
  store.remove(kName);
  EXPECT_TRUE(storeOnWorker(store, "first store, on a worker", "worker-one"));
  EXPECT_EQ(store.lookup(kName), "worker-one");
  // A lookup on this thread while the worker stores: each waits for the other.
  std::optional<std::string> seen;
  // The worker may run before, after or during the lookup below, so the order is deliberately left
  // open.
  std::thread worker([&] { EXPECT_TRUE(store.store(kName, "worker-two")); });
  seen = store.lookup(kName);
  worker.join();
  // Either value is right, depending on who came first. An empty result is not, because an item
  // existed before the worker started and replacing it must not leave a gap.
  EXPECT_TRUE(seen == "worker-one" || seen == "worker-two") << seen.value_or("(none)");
  EXPECT_EQ(SecretCredentialStore().lookup(kName), "worker-two");
  // This object has made no call yet, so whatever it sets up on first use happens on the worker
  // and not on the main thread.
  SecretCredentialStore fresh;
  EXPECT_TRUE(storeOnWorker(fresh, "store on a worker, fresh connection", "worker-three"));
  EXPECT_EQ(store.lookup(kName), "worker-three");
  store.remove(kName);
}

TEST_F(KeyringTest, StoresLooksUpReplacesAndRemoves) {
  SecretCredentialStore store;
  store.remove(kName);
  // The lookup gives an optional, so false means that no item was found, which differs from an
  // item holding an empty secret.
  EXPECT_FALSE(timed("lookup (none)", [&] { return store.lookup(kName); }));
  EXPECT_TRUE(timed("first store", [&] { return store.store(kName, "token-one"); }));
  EXPECT_EQ(timed("lookup", [&] { return store.lookup(kName); }), "token-one");
  EXPECT_TRUE(timed("replacing store", [&] { return store.store(kName, "token-two"); }));
  EXPECT_EQ(store.lookup(kName), "token-two");

  SecretCredentialStore other;
  EXPECT_EQ(other.lookup(kName), "token-two") << "a second store object sees the item";
  // The keyring does hold an item at this point, so this shows that the name takes part in the
  // search.
  EXPECT_FALSE(other.lookup("another name"));

  // Written again elsewhere, the item has a new path: the first object reads the new one.
  other.remove(kName);
  EXPECT_TRUE(other.store(kName, "token-three"));
  EXPECT_EQ(store.lookup(kName), "token-three");

  // Both objects must notice the removal, including the one that did not make it; a secret
  // remembered inside an object would fail here.
  other.remove(kName);
  EXPECT_FALSE(store.lookup(kName));
  EXPECT_FALSE(other.lookup(kName));
}

TEST_F(KeyringTest, ItemsBelongToOneHostApplication) {
  SecretCredentialStore store;
  ASSERT_TRUE(store.store(kName, "game-a-token"));
  // The name changes while the store object lives on, so the object has to read it at each call
  // and not keep the one it started with.
  fake.environment.values["PARLEVO_APP_NAME"] = "OtherGame";
  EXPECT_FALSE(store.lookup(kName));
  // Run under the other name, this must leave the first application's item alone; the lookup after
  // the name is restored proves it.
  store.remove(kName);
  fake.environment.values["PARLEVO_APP_NAME"] = "CredentialTest";
  EXPECT_EQ(store.lookup(kName), "game-a-token");
  store.remove(kName);
}

TEST_F(KeyringTest, SecretsKeepTheirBytes) {
  SecretCredentialStore store;
  // The explicit length of 7 keeps the bytes after the embedded zero: a, zero, b, space, two bytes
  // of UTF-8 and a newline. Without it the string would end after the first letter. With the
  // filler the secret is 3007 bytes long.
  const std::string secret = std::string("a\0b \xc3\xa9\n", 7) + std::string(3000, 'x');
  ASSERT_TRUE(store.store(kName, secret));
  EXPECT_EQ(store.lookup(kName), secret);
  store.remove(kName);
}

TEST_F(KeyringTest, SecretTextIsNowhereOnDiskInTheClear) {
  const std::string secret = "EMUTOKEN-plaintext-probe-4af1c9";
  SecretCredentialStore store;
  ASSERT_TRUE(store.store(kName, secret));
  // The whole private session: home, config, data (the keyring files), cache.
  fs::path root = fs::path(std::getenv("HOME")).parent_path();
  // The search below proves something only if the item really is in a file under the root, so the
  // keyring file is required to exist first.
  fs::path keyring = fs::path(std::getenv("XDG_DATA_HOME")) / "keyrings" / "login.keyring";
  ASSERT_TRUE(fs::exists(keyring)) << "the item must live in the keyring file";
  size_t searched = 0;
  for (const auto& entry :
       fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
    // Directories and other special entries have no content to read as a stream.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(secret), std::string::npos) << entry.path();
    ++searched;
  }
  // A walk that found no files would pass the loop without checking anything.
  EXPECT_GT(searched, 0u);
  // The removal comes after the search, so that the files are read while the item still exists.
  store.remove(kName);
}

TEST_F(KeyringTest, WithoutLibsecretEveryCallFailsAndTouchesNothing) {
  SecretCredentialStore present;
  ASSERT_TRUE(present.store(kName, "kept-in-the-keyring"));
  // The second argument names a library that cannot be loaded, while the first store in the same
  // process keeps working with the real one.
  SecretCredentialStore absent(std::chrono::milliseconds(1000), "libsecret-absent.so.0");
  EXPECT_FALSE(absent.store(kName, "not-kept"));
  EXPECT_FALSE(absent.lookup(kName));
  // The removal has no result to check; the lookup through the working store shows that it left
  // the item in place.
  absent.remove(kName);
  EXPECT_EQ(present.lookup(kName), "kept-in-the-keyring");
  present.remove(kName);
}

// Locks the default collection, which gnome-keyring does without asking.
void lockDefaultCollection() {
  // The function returns void because the ASSERT macros leave it with a plain return. The
  // g_autoptr variables release their objects on each of those ways out.
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  g_autoptr(GVariant) alias = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
      "ReadAlias", g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
      2000, nullptr, nullptr);
  ASSERT_NE(alias, nullptr);
  const char* path = nullptr;
  // The & in the format borrows the string from the variant instead of copying it, so alias must
  // stay alive until the Lock call has been built from path.
  g_variant_get(alias, "(&o)", &path);
  // The ^ao format reads an array of paths up to a null pointer, hence the second element.
  const char* paths[] = {path, nullptr};
  g_autoptr(GVariant) locked = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
      "Lock", g_variant_new("(^ao)", paths), G_VARIANT_TYPE("(aoo)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr);
  ASSERT_NE(locked, nullptr);
}

using LockedKeyringTest = CredentialStoreTest;

TEST_F(LockedKeyringTest, LockedCollectionCannotStoreAndRaisesNoPrompt) {
  SecretCredentialStore store;
  ASSERT_TRUE(store.store(kName, "before-lock"));
  lockDefaultCollection();
  SecretCredentialStore fresh;
  // One store has already worked with the open collection and the other meets it locked on its
  // first call; both must fail alike, on this thread and on a worker.
  for (SecretCredentialStore* each : {&store, &fresh}) {
    EXPECT_FALSE(timed("store (locked)", [&] { return each->store(kName, "after-lock"); }));
    EXPECT_FALSE(timed("lookup (locked)", [&] { return each->lookup(kName); }));
    EXPECT_FALSE(storeOnWorker(*each, "store on a worker (locked)", "after-lock"));
  }
}

using NoServiceTest = CredentialStoreTest;

TEST_F(NoServiceTest, EveryCallFailsQuicklyAndQuietly) {
  SecretCredentialStore store;
  // The second round checks that a failed first attempt leaves the object in a state where later
  // calls fail in the same way.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(timed("store (no service)", [&] { return store.store(kName, "secret"); }));
    EXPECT_FALSE(timed("lookup (no service)", [&] { return store.lookup(kName); }));
    EXPECT_FALSE(storeOnWorker(store, "store on a worker (no service)", "secret"));
    // remove returns nothing, so the lambda supplies a 0 for timed to hand back.
    timed("remove (no service)", [&] {
      store.remove(kName);
      return 0;
    });
  }
}

}  // namespace
}  // namespace parlevo
