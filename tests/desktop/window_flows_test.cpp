// Dialogs, the Twitter login, the tweet intent and the image upload end to end, as a
// game host drives them: the built plug-in opened with dlopen, a recording bridge in
// the player's plug-ins folder, _parlevoPump every frame, real windows under Xvfb and
// the service emulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "emulator_process.h"
#include "plugin_flow_suite.h"
#include "plugin_host_harness.h"
#include "x11_client.h"

namespace parlevo::testing {
namespace {

using namespace std::chrono_literals;

// One X client serves the whole suite, while Google Test makes a new fixture object for each test,
// so closedWindows starts empty every time. The helpers rely on the plug-in, emulator and
// expectedLines that come from PluginFlowSuite.
class WindowFlows : public PluginFlowSuite {
 protected:
  static void SetUpTestSuite() {
    startSuite([] {
      // Twitter's API host apart from its web host, where the callback page lives.
      setenv("PARLEVO_TWITTER_API_HOST", emulator->host("127.0.0.2").c_str(), 1);
    });
    x = new X11Client();
  }
  static void TearDownTestSuite() {
    delete x;
    PluginFlowSuite::TearDownTestSuite();
  }
  void TearDown() override {
    PluginFlowSuite::TearDown();
    // Every flow here has reported, so its window goes: a few frames later, as the UI
    // thread gets to it.
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Pumping goes on during the wait, as a game would between flows. The five seconds only bound
    // it: a window that stays makes the two expectations below fail instead of hanging the run.
    while (!(x->windowsTitled("Facebook").empty() && x->windowsTitled("Twitter").empty()) &&
           std::chrono::steady_clock::now() < until) {
      plugin->pumpFor(20ms);
    }
    EXPECT_TRUE(x->windowsTitled("Facebook").empty());
    EXPECT_TRUE(x->windowsTitled("Twitter").empty());
  }

  // Pumps every frame until `count` messages arrived; `eachFrame` plays the user.
  static RecordedMessages pumpForMessages(size_t count = 1,
                                          const std::function<void()>& eachFrame = {}) {
    return plugin->pumpForMessages(count, 15s, eachFrame);
  }

  // Closes each window with the title once it is on screen, as the user would.
  std::function<void()> closeWhenShown(const char* title, int& closed) {
    // The callback keeps a reference to the caller's counter, so that counter must live as long as
    // the pumping does.
    return [this, title, &closed] {
      for (unsigned long w : x->windowsTitled(title)) {
        // This runs every frame, so the set lets each window get a single close request. The
        // mapped check comes first: a window not yet on screen is not recorded and gets its turn
        // in a later frame.
        if (x->isMapped(w) && closedWindows.insert(w).second) {
          x->sendDeleteWindow(w);
          ++closed;
        }
      }
    };
  }

  std::string https(const std::string& address = "127.0.0.1") {
    return "https://" + emulator->host(address);
  }

  // Static because SetUpTestSuite fills it before any fixture object exists.
  static inline X11Client* x = nullptr;
  std::set<unsigned long> closedWindows;
};

// On the web host, off the API host.
constexpr const char* kCallback = "https://127.0.0.1:{port}/twitter/callback";

TEST_F(WindowFlows, DialogSharedReportsTheRedirectAddress) {
  emulator->setScenario({{"auto_submit", true}});
  std::string redirect = https() + "/dialog/return";
  // The parameters mix a token that already holds an escape with a link whose ? and = have to be
  // escaped.
  plugin->facebookShowDialog("feed", redirect.c_str(),
                             R"({"access_token":"EAA%7Cabc","link":"https://e.test/?a=b"})");
  EXPECT_EQ(pumpForMessages(), RecordedMessages{message("FacebookMac", "dialogFinishedWithUrl",
                                                        redirect + "?post_id=123_456")});
  auto requests = emulator->requests("/dialog/feed");
  ASSERT_EQ(requests.size(), 1u);
  // The token's %7C arrives as it was given, not as %257C, while the link's ? and = become %3F and
  // %3D and its colon and slashes stay. Without those escapes the link's own query could be
  // confused with the dialog's. The redirect address comes last.
  EXPECT_EQ(requests[0]["query"],
            "access_token=EAA%7Cabc&link=https://e.test/%3Fa%3Db&display=iframe&app_id=4242&sdk=2"
            "&redirect_uri=" +
                redirect);
}

TEST_F(WindowFlows, DialogsClosedByTheUserAreCanceledAndGone) {
  std::string redirect = https() + "/dialog/return";
  // All three dialogs are asked for before the first pump, so one must not replace another or
  // swallow its outcome.
  for (int i = 0; i < 3; ++i) {
    plugin->facebookShowDialog("apprequests", redirect.c_str(), R"({"access_token":"T"})");
  }
  int closed = 0;
  RecordedMessages messages = pumpForMessages(3, closeWhenShown("Facebook", closed));
  EXPECT_EQ(closed, 3);
  // The parentheses matter: this builds three equal messages, one cancellation for each dialog.
  // Being equal, they can arrive in any order.
  EXPECT_EQ(messages, RecordedMessages(3, message("FacebookMac", "dialogFailed", "canceled")));
}

TEST_F(WindowFlows, TwitterApprovalReportsTheCallbackAddress) {
  emulator->setScenario({{"auto_submit", true}, {"twitter_callback", kCallback}});
  plugin->twitterLogin("REQ123");
  // kCallback carries a {port} placeholder, and the address reported must have the emulator's real
  // port in its place.
  std::string callback = https() + "/twitter/callback";
  EXPECT_EQ(pumpForMessages(),
            RecordedMessages{message("TwitterMac", "loginFinished",
                                     callback + "?oauth_token=REQ123&oauth_verifier=EMUVERIFIER")});
  // The log line ends at the callback's path: the message carries oauth_token and oauth_verifier,
  // the line does not.
  expectedLines = {"login completed with url: " + callback};
}

TEST_F(WindowFlows, TwitterRefusalReportsLoginFailed) {
  emulator->setScenario(
      {{"auto_submit", true}, {"twitter_outcome", "refuse"}, {"twitter_callback", kCallback}});
  plugin->twitterLogin("REQ123");
  // A refusal also comes back through the callback page, yet it must be told apart from an
  // approval and is reported with an empty parameter.
  EXPECT_EQ(pumpForMessages(), RecordedMessages{message("TwitterMac", "loginFailed", "")});
  expectedLines = {"login failed"};
}

// This test asks for no automatic submit, so it is the close request that ends the login. That
// must give loginCanceled, not the loginFailed of a refusal.
TEST_F(WindowFlows, TwitterLoginClosedByTheUserIsCanceled) {
  plugin->twitterLogin("REQ123");
  int closed = 0;
  EXPECT_EQ(pumpForMessages(1, closeWhenShown("Twitter", closed)),
            RecordedMessages{message("TwitterMac", "loginCanceled", "")});
  EXPECT_EQ(closed, 1);
}

TEST_F(WindowFlows, TweetIntentArrivesWholeAndCompletes) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->twitterShowWebIntent("Tom & Jerry C++ #tag", "https://e.test/a?b=c");
  EXPECT_EQ(pumpForMessages(), RecordedMessages{message("TwitterMac", "webIntentFinished", "")});
  auto requests = emulator->requests("/intent/tweet");
  ASSERT_EQ(requests.size(), 1u);
  // Each escape here protects the text: a bare & would end the parameter, a bare # would start a
  // fragment, and a bare + could be read as a space. Spaces go out as %20.
  EXPECT_EQ(requests[0]["query"],
            "text=Tom%20%26%20Jerry%20C%2B%2B%20%23tag&url=https://e.test/a%3Fb%3Dc");
}

// A temporary file of pseudo-random bytes, removed with the object. The name holds only the
// process id, so a process can have just one of these at a time. The pointer from path() is good
// while the object lives.
class ImageFile {
 public:
  explicit ImageFile(size_t size)
      : path_(std::filesystem::temp_directory_path() /
              ("parlevo-flows-image." + std::to_string(getpid()))) {
    std::string bytes(size, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone opens the path.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~ImageFile() { std::filesystem::remove(path_); }
  const char* path() const { return path_.c_str(); }

 private:
  std::filesystem::path path_;
};

TEST_F(WindowFlows, ImageUploadReportsTheBodyWhateverTheStatus) {
  ImageFile image(256 * 1024);
  struct Case {
    int status;
    std::string body;
  };
  // Both statuses lead to postImageSucceeded: the 401 is not a failure to the plug-in, which hands
  // over the body and leaves the game to read the errors in it.
  for (const Case& c :
       {Case{200, R"({"id_str":"1","text":"ok"})"}, Case{401, R"({"errors":[{"code":32}]})"}}) {
    emulator->setScenario({{"upload_status", c.status}, {"upload_body", c.body}});
    plugin->twitterPostImage("status \xC3\xA9", image.path(), "OAuth oauth_signature=\"s\"");
    EXPECT_EQ(pumpForMessages(),
              RecordedMessages{message("TwitterMac", "postImageSucceeded", c.body)});
  }
  auto requests = emulator->requests("/1.1/statuses/update_with_media.json");
  // The emulator recorded both rounds of the loop; the checks below look at the first.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["headers"]["authorization"], "OAuth oauth_signature=\"s\"");
  EXPECT_EQ(
      requests[0]["headers"]["content-type"],
      "multipart/form-data; boundary=---------------------------14737809831466499882746641449");
  // The sum is 262506 bytes, of which 262144 are the image. A change to the form's text, the
  // status or the boundary changes the total.
  EXPECT_EQ(requests[0]["body_size"], 353 + 256 * 1024 + 9);
}

// With the connection dropped there is no body to report, so this is the case that does give
// postImageFailed.
TEST_F(WindowFlows, DroppedUploadReportsTheFailure) {
  ImageFile image(1024);
  emulator->setScenario({{"upload_drop", true}});
  plugin->twitterPostImage("s", image.path(), "OAuth x");
  RecordedMessages messages = pumpForMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].method, "postImageFailed");
  // Only a non-empty reason is asked for, so the wording is free to change.
  EXPECT_NE(messages[0].param.value_or(""), "");
}

// Last: the emulator does not come back.
TEST_F(WindowFlows, UnreachableServiceFailsEachFlowWithTheLoadError) {
  // The host settings still name the emulator's port, where nothing listens after this, so the
  // pages of all three flows fail to load.
  emulator->stop();
  plugin->facebookShowDialog("feed", "https://127.0.0.1:9/x", R"({"access_token":"T"})");
  plugin->twitterLogin("REQ");
  plugin->twitterShowWebIntent("hi", nullptr);
  RecordedMessages messages = pumpForMessages(3);
  ASSERT_EQ(messages.size(), 3u);
  // The three flows run side by side and may fail in any order. A multiset ignores the order but
  // still counts, so one flow reporting twice in place of another would show.
  std::multiset<std::string> methods;
  for (const auto& m : messages) {
    methods.insert(m.method);
    EXPECT_NE(m.param.value_or(""), "") << m.method;
  }
  // The intent has no failure message of its own here: a page that cannot load is reported as
  // webIntentCanceled, with the error as its parameter.
  EXPECT_EQ(methods,
            (std::multiset<std::string>{"dialogFailed", "loginFailed", "webIntentCanceled"}));
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
