// Share services through the built plug-in: the real xdg-desktop-portal front end with
// a dbusmock back end for Email and AppChooser, on a bus that starts nothing on demand.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "sharing_desktop.h"

namespace parlevo::testing {
namespace {

constexpr const char* kBackEnd = "org.parlevo.MockPortal";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// The interface the front end calls on its back end, not the org.freedesktop.portal.Email name
// that the tests hand to the plug-in.
constexpr const char* kEmail = "org.freedesktop.impl.portal.Email";

// One plug-in and one log capture serve the whole suite, while the back end, the front end and the
// folder are new for each test. State inside the plug-in therefore carries over, and TearDown
// checks that no message or log line does.
class SharingPortalDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The capture is created before the plug-in and deleted after it, so it also covers loading
    // and closing.
    log = new LogCapture();
    plugin = new SharingPlugin();
  }
  static void TearDownTestSuite() {
    delete plugin;
    delete log;
  }
  void SetUp() override {
    // The back end must own its name and have its ComposeEmail method before the front end runs,
    // because nothing on this bus would start it on demand.
    backEnd = std::make_unique<BusService>(dbusmock({kBackEnd, kPortalPath, kEmail}), kBackEnd);
    answerWith(0);
    portal = std::make_unique<BusService>(
        std::vector<std::string>{"/usr/libexec/xdg-desktop-portal", "--replace"},
        "org.freedesktop.portal.Desktop",
        std::map<std::string, std::string>{{"XDG_DESKTOP_PORTAL_DIR", PARLEVO_PORTALS_DIR},
                                           {"XDG_CURRENT_DESKTOP", "parlevo"}});
    // The process id keeps test processes that run side by side out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("parlevo-share-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    attachment = (folder / "score.txt").string();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test shares it.
    std::ofstream(attachment) << "42";
  }
  void TearDown() override {
    // The front end goes first, so it never runs without the back end it calls.
    portal.reset();
    backEnd.reset();
    std::filesystem::remove_all(folder);
    // Gives late messages a chance to arrive. Any left over fail this test and are then cleared,
    // so they cannot fail the next one too.
    for (int i = 0; i < 5; ++i) plugin->pump();
    EXPECT_EQ(plugin->delivered(), RecordedMessages{});
    plugin->delivered().clear();
    EXPECT_EQ(log->take(), std::vector<std::string>{});
  }
  void answerWith(int response) {
    // Defines ComposeEmail as a method that returns the response code and an empty result map; for
    // 1 its body is "ret = (dbus.UInt32(1), {})". Calling this again replaces the earlier answer.
    g_variant_unref(callService(
        kBackEnd, kPortalPath, "org.freedesktop.DBus.Mock", "AddMethod",
        g_variant_new("(sssss)", kEmail, "ComposeEmail", "ossa{sv}", "ua{sv}",
                      ("ret = (dbus.UInt32(" + std::to_string(response) + "), {})").c_str())));
  }
  // The options the back end's ComposeEmail calls received, in order.
  std::vector<GVariant*> composed() {
    // The reply is a tuple around a list of calls, each a timestamp followed by its boxed
    // arguments. The returned variants are owned by the caller, who must unref them.
    g_autoptr(GVariant) calls = callService(kBackEnd, kPortalPath, "org.freedesktop.DBus.Mock",
                                            "GetMethodCalls", g_variant_new("(s)", "ComposeEmail"));
    std::vector<GVariant*> options;
    g_autoptr(GVariant) list = g_variant_get_child_value(calls, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      g_autoptr(GVariant) call = g_variant_get_child_value(list, i);
      g_autoptr(GVariant) arguments = g_variant_get_child_value(call, 1);
      // ComposeEmail takes "ossa{sv}", so index 3 is the options map, still inside its variant
      // box.
      g_autoptr(GVariant) boxed = g_variant_get_child_value(arguments, 3);
      options.push_back(g_variant_get_variant(boxed));
    }
    return options;
  }

  static inline LogCapture* log = nullptr;
  static inline SharingPlugin* plugin = nullptr;
  std::unique_ptr<BusService> backEnd;
  std::unique_ptr<BusService> portal;
  std::filesystem::path folder;
  std::string attachment;
};

TEST_F(SharingPortalDesktop, AMailWithAFileAndALinkReachesTheMailProgramExactly) {
  const std::string items =
      "[\"Look at this\",\"" + attachment + "\",\"https://example.org/score\"]";
  EXPECT_EQ(plugin->sharingCanShareItems(items.c_str(), "org.freedesktop.portal.Email"), 1);
  // Apple's name for the mail service is accepted as well as the portal's own.
  EXPECT_EQ(plugin->sharingCanShareItems(items.c_str(), "com.apple.share.Mail.compose"), 1);
  const auto started = std::chrono::steady_clock::now();
  plugin->sharingShareItems(items.c_str(), "org.freedesktop.portal.Email");
  const auto messages = plugin->pumpForMessages();
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(messages, (RecordedMessages{{"SharingMac", "didShareItems", "", {}}}));
  std::cout << "share round trip: " << std::chrono::duration<double, std::milli>(elapsed).count()
            << " ms\n";
  // One share makes one call: the text and the link become lines of the body, while the file path
  // travels as an attachment.
  auto options = composed();
  ASSERT_EQ(options.size(), 1u);
  const char* body = nullptr;
  EXPECT_TRUE(g_variant_lookup(options[0], "body", "&s", &body));
  EXPECT_STREQ(body, "Look at this\nhttps://example.org/score");
  // Only the array is allocated here; its strings, like `body`, point into options[0], which is
  // why the options are released last.
  g_autofree const char** attachments = nullptr;
  EXPECT_TRUE(g_variant_lookup(options[0], "attachments", "^a&s", &attachments));
  ASSERT_NE(attachments, nullptr);
  ASSERT_NE(attachments[0], nullptr);
  EXPECT_EQ(std::string(attachments[0]), attachment);
  EXPECT_EQ(attachments[1], nullptr);
  for (GVariant* o : options) g_variant_unref(o);
}

// Response 1 is reported as cancelled and 2 as failed, each with its own description.
TEST_F(SharingPortalDesktop, ACancelledMailIsAFailedShare) {
  answerWith(1);
  plugin->sharingShareItems(R"(["hello"])", "com.apple.share.Mail.compose");
  EXPECT_EQ(
      plugin->pumpForMessages(),
      (RecordedMessages{{"SharingMac", "didFailToShareItems", "The share was cancelled", {}}}));
  answerWith(2);
  plugin->sharingShareItems(R"(["hello"])", "com.apple.share.Mail.compose");
  EXPECT_EQ(plugin->pumpForMessages(),
            (RecordedMessages{{"SharingMac", "didFailToShareItems", "The share failed", {}}}));
}

TEST_F(SharingPortalDesktop, OnlyTheNamedServicesShareAndOpenUriTakesOneItem) {
  // An unknown service, a portal name that is no share service and an empty name: sharing with
  // them sends neither a success nor a failure message.
  for (const char* name : {"com.apple.share.Twitter", "org.freedesktop.portal.Desktop", ""}) {
    EXPECT_EQ(plugin->sharingCanShareItems(R"(["hello"])", name), 0) << name;
    plugin->sharingShareItems(R"(["hello"])", name);
  }
  EXPECT_EQ(plugin->pumpForMessages(1, std::chrono::milliseconds(200)), RecordedMessages{});
  // OpenURI accepts a single link or a single file; two links or plain text are refused.
  const char* uri = "org.freedesktop.portal.OpenURI";
  EXPECT_EQ(plugin->sharingCanShareItems(R"(["https://example.org"])", uri), 1);
  EXPECT_EQ(plugin->sharingCanShareItems(("[\"" + attachment + "\"]").c_str(), uri), 1);
  EXPECT_EQ(plugin->sharingCanShareItems(R"(["https://example.org","https://example.com"])", uri),
            0);
  EXPECT_EQ(plugin->sharingCanShareItems(R"(["hello"])", uri), 0);
  EXPECT_EQ(plugin->sharingCanShareItems("[]", "org.freedesktop.portal.Email"), 0);
  // None of these checks and refused shares may have reached the mail back end.
  EXPECT_TRUE(composed().empty());
}

}  // namespace
}  // namespace parlevo::testing
