// Dialogs, the Twitter login, the tweet intent and the image upload end to end, as a
// game host drives them: the built plug-in opened with dlopen, a recording bridge in
// the player's plug-ins folder, _parlevoPump every frame, real windows under Xvfb and
// the service emulator.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emulator_process.h"
#include "recorded_message.h"
#include "x11_client.h"

namespace parlevo::testing {

void PrintTo(const RecordedMessage& m, std::ostream* out) {
  *out << m.receiver << " " << m.method << " " << m.param.value_or("(null)");
}

namespace {

using namespace std::chrono_literals;

struct Plugin {
  explicit Plugin(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle == nullptr) throw std::runtime_error(dlerror());
    bind(init, "_facebookInit");
    bind(showDialog, "_facebookShowDialog");
    bind(twitterLogin, "_twitterLogin");
    bind(webIntent, "_twitterShowWebIntent");
    bind(postImage, "_twitterPostImage");
    bind(pump, "_parlevoPump");
  }
  template <class F>
  void bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (f == nullptr) throw std::runtime_error(std::string("missing ") + name);
  }

  void* handle;
  void (*init)(const char*) = nullptr;
  void (*showDialog)(const char*, const char*, const char*) = nullptr;
  void (*twitterLogin)(const char*) = nullptr;
  void (*webIntent)(const char*, const char*) = nullptr;
  void (*postImage)(const char*, const char*, const char*) = nullptr;
  void (*pump)() = nullptr;
};

RecordedMessages& delivered() {
  static RecordedMessages* messages = [] {
    void* bridge = dlopen(PARLEVO_FLOWS_BRIDGE, RTLD_NOW);
    if (bridge == nullptr) throw std::runtime_error("no recording bridge");
    return reinterpret_cast<RecordedMessages* (*)()>(dlsym(bridge, "parlevoRecordedMessages"))();
  }();
  return *messages;
}

// The plug-in's lines on standard error, without their prefix.
class LogCapture {
 public:
  LogCapture()
      : path_(std::filesystem::temp_directory_path() /
              ("parlevo-flows-log." + std::to_string(getpid()))) {
    int fd = open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~LogCapture() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::filesystem::remove(path_);
  }
  std::vector<std::string> take() {
    std::ifstream in(path_);
    in.seekg(offset_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      offset_ += static_cast<std::streamoff>(line.size() + 1);
      size_t tag = line.find(" parlevo[");
      if (tag == std::string::npos) continue;  // GTK's and WebKit's own chatter
      lines.push_back(line.substr(line.find("] ", tag) + 2));
    }
    return lines;
  }

 private:
  std::filesystem::path path_;
  int saved_;
  std::streamoff offset_ = 0;
};

class WindowFlows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    emulator = new EmulatorProcess();
    emulator->exportHostSettings();
    // Twitter's API host apart from its web host, where the callback page lives.
    setenv("PARLEVO_TWITTER_API_HOST", emulator->host("127.0.0.2").c_str(), 1);
    log = new LogCapture();
    plugin = new Plugin(PARLEVO_PLUGIN);
    x = new X11Client();
    delivered().clear();
    plugin->init("4242");
    // The web views take the emulator's certificate per host once a load of their own
    // meets it; a click to a host not met yet sometimes ends "Operation was cancelled"
    // in the window module. One finished intent meets the web host first.
    emulator->setScenario({{"auto_submit", true}});
    plugin->webIntent("warm-up", nullptr);
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (delivered().empty() && std::chrono::steady_clock::now() < deadline) plugin->pump();
    delivered().clear();
  }
  static void TearDownTestSuite() {
    delete x;
    delete plugin;
    delete log;
    delete emulator;
  }
  void SetUp() override { emulator->reset(); }
  void TearDown() override {
    for (int i = 0; i < 5; ++i) plugin->pump();
    EXPECT_EQ(delivered(), RecordedMessages{});
    delivered().clear();
    EXPECT_EQ(log->take(), expectedLines);
    // Every flow here has reported, so its window is gone.
    pumpFor(100ms);
    EXPECT_TRUE(x->windowsTitled("Facebook").empty());
    EXPECT_TRUE(x->windowsTitled("Twitter").empty());
  }

  static void pumpFor(std::chrono::milliseconds span) {
    auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
      plugin->pump();
      std::this_thread::sleep_for(2ms);
    }
  }

  // Pumps every frame until `count` messages arrived; `eachFrame` plays the user.
  RecordedMessages pumpForMessages(size_t count = 1, const std::function<void()>& eachFrame = {}) {
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (delivered().size() < count && std::chrono::steady_clock::now() < deadline) {
      plugin->pump();
      if (eachFrame) eachFrame();
      std::this_thread::sleep_for(2ms);
    }
    for (int i = 0; i < 5; ++i) plugin->pump();
    return std::exchange(delivered(), {});
  }

  // Closes each window with the title once it is on screen, as the user would.
  std::function<void()> closeWhenShown(const char* title, int& closed) {
    return [this, title, &closed] {
      for (unsigned long w : x->windowsTitled(title)) {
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

  static EmulatorProcess* emulator;
  static LogCapture* log;
  static Plugin* plugin;
  static X11Client* x;
  std::set<unsigned long> closedWindows;
  std::vector<std::string> expectedLines;
};

EmulatorProcess* WindowFlows::emulator = nullptr;
LogCapture* WindowFlows::log = nullptr;
Plugin* WindowFlows::plugin = nullptr;
X11Client* WindowFlows::x = nullptr;

// On the web host, off the API host.
constexpr const char* kCallback = "https://127.0.0.1:{port}/twitter/callback";

RecordedMessage message(const char* receiver, const char* method, std::string param) {
  return {receiver, method, std::move(param), {}};
}

TEST_F(WindowFlows, DialogSharedReportsTheRedirectAddress) {
  emulator->setScenario({{"auto_submit", true}});
  std::string redirect = https() + "/dialog/return";
  plugin->showDialog("feed", redirect.c_str(),
                     R"({"access_token":"EAA%7Cabc","link":"https://e.test/?a=b"})");
  EXPECT_EQ(pumpForMessages(), RecordedMessages{message("FacebookMac", "dialogFinishedWithUrl",
                                                        redirect + "?post_id=123_456")});
  auto requests = emulator->requests("/dialog/feed");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["query"],
            "access_token=EAA%7Cabc&link=https://e.test/%3Fa%3Db&display=iframe&app_id=4242&sdk=2"
            "&redirect_uri=" +
                redirect);
}

TEST_F(WindowFlows, DialogsClosedByTheUserAreCanceledAndGone) {
  std::string redirect = https() + "/dialog/return";
  for (int i = 0; i < 3; ++i) {
    plugin->showDialog("apprequests", redirect.c_str(), R"({"access_token":"T"})");
  }
  int closed = 0;
  RecordedMessages messages = pumpForMessages(3, closeWhenShown("Facebook", closed));
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(messages, RecordedMessages(3, message("FacebookMac", "dialogFailed", "canceled")));
}

TEST_F(WindowFlows, TwitterApprovalReportsTheCallbackAddress) {
  emulator->setScenario({{"auto_submit", true}, {"twitter_callback", kCallback}});
  plugin->twitterLogin("REQ123");
  std::string callback = https() + "/twitter/callback";
  EXPECT_EQ(pumpForMessages(),
            RecordedMessages{message("TwitterMac", "loginFinished",
                                     callback + "?oauth_token=REQ123&oauth_verifier=EMUVERIFIER")});
  expectedLines = {"login completed with url: " + callback};
}

TEST_F(WindowFlows, TwitterRefusalReportsLoginFailed) {
  emulator->setScenario(
      {{"auto_submit", true}, {"twitter_outcome", "refuse"}, {"twitter_callback", kCallback}});
  plugin->twitterLogin("REQ123");
  EXPECT_EQ(pumpForMessages(), RecordedMessages{message("TwitterMac", "loginFailed", "")});
  expectedLines = {"login failed"};
}

TEST_F(WindowFlows, TwitterLoginClosedByTheUserIsCanceled) {
  plugin->twitterLogin("REQ123");
  int closed = 0;
  EXPECT_EQ(pumpForMessages(1, closeWhenShown("Twitter", closed)),
            RecordedMessages{message("TwitterMac", "loginCanceled", "")});
  EXPECT_EQ(closed, 1);
}

TEST_F(WindowFlows, TweetIntentArrivesWholeAndCompletes) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->webIntent("Tom & Jerry C++ #tag", "https://e.test/a?b=c");
  EXPECT_EQ(pumpForMessages(), RecordedMessages{message("TwitterMac", "webIntentFinished", "")});
  auto requests = emulator->requests("/intent/tweet");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["query"],
            "text=Tom%20%26%20Jerry%20C%2B%2B%20%23tag&url=https://e.test/a%3Fb%3Dc");
}

class ImageFile {
 public:
  explicit ImageFile(size_t size)
      : path_(std::filesystem::temp_directory_path() /
              ("parlevo-flows-image." + std::to_string(getpid()))) {
    std::string bytes(size, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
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
  for (const Case& c :
       {Case{200, R"({"id_str":"1","text":"ok"})"}, Case{401, R"({"errors":[{"code":32}]})"}}) {
    emulator->setScenario({{"upload_status", c.status}, {"upload_body", c.body}});
    plugin->postImage("status \xC3\xA9", image.path(), "OAuth oauth_signature=\"s\"");
    EXPECT_EQ(pumpForMessages(),
              RecordedMessages{message("TwitterMac", "postImageSucceeded", c.body)});
  }
  auto requests = emulator->requests("/1.1/statuses/update_with_media.json");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["headers"]["authorization"], "OAuth oauth_signature=\"s\"");
  EXPECT_EQ(
      requests[0]["headers"]["content-type"],
      "multipart/form-data; boundary=---------------------------14737809831466499882746641449");
  EXPECT_EQ(requests[0]["body_size"], 353 + 256 * 1024 + 9);
}

TEST_F(WindowFlows, DroppedUploadReportsTheFailure) {
  ImageFile image(1024);
  emulator->setScenario({{"upload_drop", true}});
  plugin->postImage("s", image.path(), "OAuth x");
  RecordedMessages messages = pumpForMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].method, "postImageFailed");
  EXPECT_NE(messages[0].param.value_or(""), "");
}

// Last: the emulator does not come back.
TEST_F(WindowFlows, UnreachableServiceFailsEachFlowWithTheLoadError) {
  emulator->stop();
  plugin->showDialog("feed", "https://127.0.0.1:9/x", R"({"access_token":"T"})");
  plugin->twitterLogin("REQ");
  plugin->webIntent("hi", nullptr);
  RecordedMessages messages = pumpForMessages(3);
  ASSERT_EQ(messages.size(), 3u);
  std::multiset<std::string> methods;
  for (const auto& m : messages) {
    methods.insert(m.method);
    EXPECT_NE(m.param.value_or(""), "") << m.method;
  }
  EXPECT_EQ(methods,
            (std::multiset<std::string>{"dialogFailed", "loginFailed", "webIntentCanceled"}));
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
