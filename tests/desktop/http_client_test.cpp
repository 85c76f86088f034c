// The libcurl client against the service emulator over TLS, on loopback only.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_report.h"
#include "emulator_process.h"
#include "fake_platform.h"
#include "free_loopback_port.h"
#include "host/host_settings.h"
#include "platform/linux/curl_http_client.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;

// What one exchange reported, in order; every callback checks it is on the main thread.
struct Recording {
  // Holds "response N", "finish" and "fail" in the order they came. Data is kept out of it, so an
  // expected list does not depend on how many pieces the answer arrived in.
  std::vector<std::string> events;
  std::string data;
  std::string failure;
  // Counts the data callbacks, which lets a test tell a streamed answer from one delivered in a
  // single piece.
  size_t chunks = 0;
  bool offMainThread = false;
  bool ended() const {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    return !events.empty() && (events.back() == "finish" || events.back().rfind("fail", 0) == 0);
  }
};

// Writes into a Recording that it holds by reference, so the Recording must outlive the delegate
// and any callback still to come. The test keeps the Recording and gives the delegate away, which
// lets it watch when the client drops it.
class RecordingDelegate final : public HttpConnectionDelegate {
 public:
  explicit RecordingDelegate(Recording& recording) : recording_(recording) {}
  void didReceiveResponse(int status) override { note("response " + std::to_string(status)); }
  void didReceiveData(std::string_view bytes) override {
    check();
    recording_.data.append(bytes);
    ++recording_.chunks;
  }
  void didFinishLoading() override { note("finish"); }
  void didFailWithError(const std::string& description) override {
    // A failure must carry a reason. The text goes to its own field because its wording varies,
    // while the event stays a plain "fail".
    EXPECT_FALSE(description.empty());
    recording_.failure = description;
    note("fail");
  }

 private:
  void check() {
    if (std::this_thread::get_id() != main_) recording_.offMainThread = true;
  }
  void note(std::string event) {
    check();
    recording_.events.push_back(std::move(event));
  }
  Recording& recording_;
  // Taken at construction, so the delegate has to be made on the thread where the callbacks are
  // expected.
  std::thread::id main_ = std::this_thread::get_id();
};

std::string sha256(const std::string& bytes) {
  // GLib allocates the lower-case hex text. The return copies it into a std::string before
  // g_autofree releases it.
  g_autofree gchar* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return digest;
}

// The members are destroyed in reverse order, so the client goes first, while the emulator and the
// fake platform it talks to still exist.
class HttpClientTest : public ::testing::Test {
 public:
  explicit HttpClientTest(const std::string& addresses = "127.0.0.1,127.0.0.2")
      : emulator(addresses) {
    // The client member already exists when this line runs, so the setting takes effect only
    // because the client looks it up later than its construction. The derived fixture that erases
    // it relies on the same thing.
    fake.environment.values["PARLEVO_EXTRA_CA_FILE"] = emulator.caFile();
  }
  void TearDown() override {
    // The condition is never true, so this pumps for the full 50 ms before the queue and the log
    // are checked.
    pumpUntil([] { return false; }, 50ms);  // late callbacks would show up here
    EXPECT_EQ(fake.mainQueue.drain(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
  }

  std::string url(const std::string& path, const std::string& address = "127.0.0.1") {
    return "https://" + emulator.host(address) + path;
  }

  // Runs queued main-thread work until the condition holds or the limit passes. It does not say
  // which of the two happened, so callers check the outcome themselves. It sleeps only when
  // nothing was pending, which keeps a burst of callbacks from being slowed down.
  template <typename Done>
  void pumpUntil(Done done, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (fake.mainQueue.runPending() == 0) std::this_thread::sleep_for(1ms);
    }
  }

  // Starts an exchange, pumps the main context until it ends, and checks that the
  // client let go of the delegate.
  Recording exchange(HttpRequest request) { return exchange(client, std::move(request)); }
  // Works with any client, so that tests can pass one built with other options.
  Recording exchange(HttpClient& with, HttpRequest request) {
    Recording recording;
    auto delegate = std::make_shared<RecordingDelegate>(recording);
    std::weak_ptr<RecordingDelegate> watch = delegate;
    // The delegate is moved in, which leaves the client as its owner; the weak pointer can then
    // expire only when the client lets go.
    EXPECT_TRUE(with.sendAsynchronous(std::move(request), std::move(delegate)));
    EXPECT_TRUE(recording.events.empty()) << "no callback inside the call";
    pumpUntil([&] { return recording.ended(); });
    // The release may come shortly after the last callback, so it gets a wait of its own. It also
    // has to happen before this function returns, since the delegate refers to the local
    // recording.
    pumpUntil([&] { return watch.expired(); }, 1s);
    EXPECT_TRUE(watch.expired()) << "delegate kept after its last callback";
    EXPECT_FALSE(recording.offMainThread);
    return recording;
  }

  testing::FakePlatform fake;
  testing::EmulatorProcess emulator;
  CurlHttpClient client;
};

TEST_F(HttpClientTest, SynchronousPostArrivesWithExactlyTheBodyAndHeadersGiven) {
  const std::string body =
      "plugin=featured_resources&payload=%7B%22appid%22:%22abc%22,%22resource%22:%22vossel_"
      "parlevo%22,%22version%22:%221.0.0%22%7D";
  HttpRequest request{"POST",
                      url("/impression.php"),
                      {{"Content-Length", std::to_string(body.size())},
                       {"Content-Type", "application/x-www-form-urlencoded"},
                       {"X-Repeated", "one"},
                       {"X-Repeated", "two"}},
                      body};
  // The blocking call is made from a worker, as in the other tests that use it. It hands back
  // nothing that is checked here, so the result is read from what the emulator recorded.
  std::thread worker([&] { client.sendSynchronous(request, 5000ms); });
  worker.join();
  auto recorded = emulator.requests("/impression.php");
  ASSERT_EQ(recorded.size(), 1u);
  const auto& got = recorded[0];
  EXPECT_EQ(got["scheme"], "https");
  EXPECT_EQ(got["method"], "POST");
  EXPECT_EQ(got["query"], "");
  // The body above is 123 bytes long. The caller gives this header itself, and a second one added
  // by the client would change the recorded value.
  EXPECT_EQ(got["headers"]["content-length"], "123");
  EXPECT_EQ(got["headers"]["content-type"], "application/x-www-form-urlencoded");
  // Both headers of the same name arrive, in the order given; the emulator's record joins them
  // with a comma.
  EXPECT_EQ(got["headers"]["x-repeated"], "one, two");
  EXPECT_EQ(testing::EmulatorProcess::body(got), body);
}

TEST_F(HttpClientTest, SynchronousSendEndsAtItsTimeOut) {
  // libcurl loaded and a connection open first, so that the slow request surely goes out
  // within its time even on a slow machine.
  std::thread([&] { client.sendSynchronous({"GET", url("/api/echo"), {}, ""}, 5000ms); }).join();
  // Confirms that the warm-up request arrived, since the timing below depends on it.
  ASSERT_EQ(emulator.requests("/api/echo").size(), 1u);
  emulator.setScenario({{"delay_ms", 5000}});
  auto start = std::chrono::steady_clock::now();
  std::thread worker([&] { client.sendSynchronous({"GET", url("/slow"), {}, ""}, 300ms); });
  worker.join();
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf("timed-out send returned after %lld ms\n", static_cast<long long>(took / 1ms));
  // The service holds its answer for 5000 ms, so returning between 300 ms and 2 s means that the
  // limit ended the wait, not the answer.
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 2s);
  // The request did reach the service, so the time went into waiting for an answer and not into
  // connecting.
  EXPECT_EQ(emulator.requests("/slow").size(), 1u);
}

TEST_F(HttpClientTest, AsynchronousExchangesReportResponseDataAndFinish) {
  struct Case {
    std::string name;
    HttpRequest request;
    nlohmann::json scenario;
    int status;
  };
  // At 307200 bytes this is large enough that the answer is expected in more than one data
  // callback.
  const std::string big(300 * 1024, 'b');
  const std::vector<Case> cases = {
      {"get", {"GET", url("/api/echo?x=1"), {{"Authorization", "OAuth a=\"1\""}}, ""}, {}, 200},
      {"post", {"POST", url("/api/echo"), {{"Content-Type", "text/plain"}}, "a=1&b=2"}, {}, 200},
      {"big answer", {"GET", url("/api/echo"), {}, ""}, {{"api_body", big}}, 200},
      {"error status",
       {"POST", url("/1.1/statuses/update_with_media.json"), {}, "x"},
       {{"upload_status", 500}, {"upload_body", "{\"errors\":1}"}},
       500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case set up and recorded, so that a case without a scenario of its
    // own runs with the defaults.
    emulator.reset();
    if (!c.scenario.empty()) emulator.setScenario(c.scenario);
    Recording got = exchange(c.request);
    // A 500 also ends in "finish": an error status is an answer like any other, and "fail" is kept
    // for exchanges that got none.
    EXPECT_EQ(got.events,
              (std::vector<std::string>{"response " + std::to_string(c.status), "finish"}));
    if (c.name == "get") {
      auto echo = nlohmann::json::parse(got.data);
      EXPECT_EQ(echo["method"], "GET");
      EXPECT_EQ(echo["query"], "x=1");
      EXPECT_EQ(echo["authorization"], "OAuth a=\"1\"");
    } else if (c.name == "post") {
      EXPECT_EQ(nlohmann::json::parse(got.data)["body"], "a=1&b=2");
    } else if (c.name == "big answer") {
      EXPECT_EQ(got.data, big);
      EXPECT_GT(got.chunks, 1u) << "the answer is streamed";
    } else {
      EXPECT_EQ(got.data, "{\"errors\":1}");
    }
  }
}

// A credential reaches only the host it was given for, whatever libcurl build runs.
TEST_F(HttpClientTest, ACredentialFollowsRedirectsOnlyWithinItsOrigin) {
  struct Case {
    std::string name;
    HttpRequest request;
    int status;                // of the answer reported
    std::string echoedMethod;  // empty: /api/echo was never reached
  };
  // Builds an address that answers with the given status and sends the client on. For example,
  // "/api/echo" with 301 gives /api/redirect?status=301&to=/api/echo.
  const auto redirect = [&](const std::string& to, int status) {
    return url("/api/redirect?status=" + std::to_string(status) + "&to=" + to);
  };
  const std::pair<std::string, std::string> auth{"Authorization", "Bearer secret"};
  const std::string echo = url("/api/echo");
  // The same emulator listens here under a second address, so a request that wrongly followed
  // would still show up in its records.
  const std::string otherHost = url("/api/echo", "127.0.0.2");
  // Host and port stay the same and only the scheme differs, which is enough to make it another
  // origin.
  const std::string otherScheme = "http://" + emulator.host("127.0.0.1") + "/api/echo";
  // With a credential, a redirect out of the origin is not followed and its own status is
  // reported, such as 302. Without one it is followed and the final 200 is reported. On the way,
  // 301, 302 and 303 turn a POST into a GET without its body, while 307 and 308 keep both.
  const std::vector<Case> cases = {
      {"same origin", {"GET", redirect(echo, 302), {auth}, ""}, 200, "GET"},
      {"relative address", {"GET", redirect("/api/echo", 301), {auth}, ""}, 200, "GET"},
      {"same origin keeps a POST on 307",
       {"POST", redirect(echo, 307), {auth}, "a=1"},
       200,
       "POST"},
      {"same origin, 303 goes on as GET", {"POST", redirect(echo, 303), {auth}, "a=1"}, 200, "GET"},
      {"same origin, a POST on 302 goes on as GET",
       {"POST", redirect(echo, 302), {auth}, "a=1"},
       200,
       "GET"},
      {"same origin keeps a POST on 308",
       {"POST", redirect(echo, 308), {auth}, "a=1"},
       200,
       "POST"},
      {"other host", {"GET", redirect(otherHost, 302), {auth}, ""}, 302, ""},
      {"other scheme", {"GET", redirect(otherScheme, 307), {auth}, ""}, 307, ""},
      {"other host, POST", {"POST", redirect(otherHost, 308), {auth}, "a=1"}, 308, ""},
      {"no credential follows anywhere", {"GET", redirect(otherHost, 302), {}, ""}, 200, "GET"},
      {"no credential, a POST on 301 goes on as GET",
       {"POST", redirect(otherHost, 301), {}, "a=1"},
       200,
       "GET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator.reset();
    Recording got = exchange(c.request);
    // One response event is expected even when a redirect was followed, so the intermediate answer
    // must not reach the delegate.
    EXPECT_EQ(got.events,
              (std::vector<std::string>{"response " + std::to_string(c.status), "finish"}));
    const auto reached = emulator.requests("/api/echo");
    if (c.echoedMethod.empty()) {
      // The reported status alone would not prove that the credential stayed put; the target must
      // not have been asked at all.
      EXPECT_TRUE(reached.empty());
      continue;
    }
    ASSERT_EQ(reached.size(), 1u);
    const auto echoed = nlohmann::json::parse(got.data);
    EXPECT_EQ(echoed["method"], c.echoedMethod);
    if (c.echoedMethod == "POST") {
      EXPECT_EQ(echoed["body"], "a=1");
    }
  }
}

TEST_F(HttpClientTest, TwentyMegabyteUploadArrivesWhole) {
  std::string body(20 * 1024 * 1024, '\0');
  // The values run 0, 131, 11 and so on and repeat after 251 bytes. That period does not divide
  // the usual power-of-two buffer sizes, so a lost, repeated or swapped block changes the digest.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131 % 251);
  // Has to be computed before the body is moved into the request below.
  std::string digest = sha256(body);
  Recording got = exchange({"POST",
                            url("/1.1/statuses/update_with_media.json"),
                            {{"Content-Type", "multipart/form-data; boundary=x"}},
                            std::move(body)});
  EXPECT_EQ(got.events, (std::vector<std::string>{"response 200", "finish"}));
  auto recorded = emulator.requests("/1.1/statuses/update_with_media.json");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["body_size"], 20 * 1024 * 1024);
  EXPECT_EQ(recorded[0]["body_sha256"], digest);
}

// The image is read into its place on the HTTP thread; one that cannot be read adds
// nothing.
TEST_F(HttpClientTest, BodyFileIsSentInItsPlace) {
  const std::string folder = ::testing::TempDir() + "/http_client_body_file";
  std::filesystem::create_directories(folder);
  const std::string image = folder + "/image.png";
  // The odd 7 bytes make the file 3145735 bytes long, so reading it in round blocks ends with a
  // short one.
  std::string pixels(3 * 1024 * 1024 + 7, '\0');
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 7 % 253);
  std::ofstream(image, std::ios::binary) << pixels;
  const std::string text = "head|tail";
  // The first path exists and its content belongs in the middle; the second does not exist, so the
  // text is expected to go out unchanged.
  for (const auto& [path, expected] :
       {std::pair{image, "head|" + pixels + "tail"}, std::pair{folder + "/none", text}}) {
    SCOPED_TRACE(path);
    emulator.reset();
    HttpRequest request{"POST", url("/1.1/statuses/update_with_media.json"), {}, text};
    request.bodyFile = path;
    // Position 5 is just after the bar in "head|tail". With the image the body is 3145735 + 9 =
    // 3145744 bytes; with the missing file it is 9.
    request.bodyFileAt = 5;
    EXPECT_EQ(exchange(std::move(request)).events,
              (std::vector<std::string>{"response 200", "finish"}));
    auto recorded = emulator.requests("/1.1/statuses/update_with_media.json");
    ASSERT_EQ(recorded.size(), 1u);
    // The size must match in both cases, so the announced length has to take in the file when it
    // can be read and leave it out when it cannot.
    EXPECT_EQ(recorded[0]["body_size"], expected.size());
    EXPECT_EQ(recorded[0]["body_sha256"], sha256(expected));
  }
  std::filesystem::remove_all(folder);
}

TEST_F(HttpClientTest, AsynchronousExchangeThatStallsFailsAtTheIoTimeOut) {
  emulator.setScenario({{"delay_ms", 8000}});
  CurlHttpClient::Options options;
  // Well below the 8 s for which the service stays silent, so the limit is reached first.
  options.ioTimeout = 1s;
  CurlHttpClient quick(options);
  auto start = std::chrono::steady_clock::now();
  Recording got = exchange(quick, {"GET", url("/slow"), {}, ""});
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf("stalled exchange failed after %lld ms\n", static_cast<long long>(took / 1ms));
  // No response event comes before the failure, because the service had sent no status by then.
  EXPECT_EQ(got.events, std::vector<std::string>{"fail"});
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 5s);
}

TEST_F(HttpClientTest, DroppedConnectionFailsExactlyOnce) {
  for (const nlohmann::json& scenario :
       {nlohmann::json{{"upload_drop", true}},
        nlohmann::json{{"drop_paths", {"/1.1/statuses/update_with_media.json"}}}}) {
    SCOPED_TRACE(scenario.dump());
    emulator.setScenario(scenario);
    Recording got = exchange({"POST", url("/1.1/statuses/update_with_media.json"), {}, "img"});
    // The list holds a single entry, so the client must neither report a response first nor fail a
    // second time while the delegate is being released.
    EXPECT_EQ(got.events, std::vector<std::string>{"fail"});
    emulator.reset();
  }
}

TEST_F(HttpClientTest, ExchangeInFlightWhenTheClientGoesFailsOnceOnTheMainThread) {
  emulator.setScenario({{"delay_ms", 5000}});
  Recording recording;
  auto delegate = std::make_shared<RecordingDelegate>(recording);
  std::weak_ptr<RecordingDelegate> watch = delegate;
  auto start = std::chrono::steady_clock::now();
  {
    // The inner block destroys this client while its request is still waiting for an answer.
    CurlHttpClient going;
    ASSERT_TRUE(going.sendAsynchronous({"GET", url("/slow"), {}, ""}, std::move(delegate)));
    // Waits until the service has the request. Destroying the client earlier could catch an
    // exchange that had not started yet.
    pumpUntil([&] { return emulator.requests("/slow").size() == 1; });
  }
  // The client is already gone, so the failure has to be waiting in the main queue, where this
  // pumping delivers it and lets the delegate go.
  pumpUntil([&] { return recording.ended() && watch.expired(); });
  // The service would answer after 5 s, so ending within 4 s shows that the destructor did not sit
  // out the delay.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "the wait was not cancelled";
  EXPECT_EQ(recording.events, std::vector<std::string>{"fail"});
  EXPECT_FALSE(recording.offMainThread);
  EXPECT_TRUE(watch.expired());
}

TEST_F(HttpClientTest, RequestsThatCannotBeExpressedAreNotStarted) {
  // In turn: text that is no address, a scheme other than HTTP, a line break in a header value
  // that would start a new header, and a space in a header name.
  const std::vector<HttpRequest> requests = {
      {"GET", "not an address", {}, ""},
      {"GET", "ftp://127.0.0.1/file", {}, ""},
      {"GET", url("/api/echo"), {{"X-Bad", "one\r\nInjected: yes"}}, ""},
      {"GET", url("/api/echo"), {{"Bad Name", "v"}}, ""},
  };
  for (const auto& request : requests) {
    Recording recording;
    // The false return is the whole report: the delegate gets no callback, so a caller must handle
    // the refusal at the call itself.
    EXPECT_FALSE(client.sendAsynchronous(request, std::make_shared<RecordingDelegate>(recording)))
        << request.url;
    pumpUntil([] { return false; }, 20ms);
    EXPECT_TRUE(recording.events.empty());
  }
  EXPECT_TRUE(emulator.requests().empty());
}

TEST_F(HttpClientTest, UnreachablePortFailsQuickly) {
  auto start = std::chrono::steady_clock::now();
  Recording got = exchange(
      {"GET", "https://127.0.0.1:" + std::to_string(testing::freeLoopbackPort()) + "/", {}, ""});
  std::printf("unreachable port failed after %lld ms\n",
              static_cast<long long>((std::chrono::steady_clock::now() - start) / 1ms));
  EXPECT_EQ(got.events, std::vector<std::string>{"fail"});
  // The blocking form gives no result to compare. It has to come back, and TearDown then checks
  // that it logged nothing and queued nothing.
  std::thread([&] {
    client.sendSynchronous(
        {"GET", "https://127.0.0.1:" + std::to_string(testing::freeLoopbackPort()) + "/", {}, ""},
        5000ms);
  }).join();
}

TEST_F(HttpClientTest, WithoutLibcurlEveryExchangeFailsWithTheReasonAndOneLogLine) {
  CurlHttpClient::Options options;
  // Replaces the list of library names to try with one that cannot be loaded.
  options.libraries = {"libparlevo-no-such-curl.so.4"};
  CurlHttpClient without(options);
  for (const auto& request : {HttpRequest{"GET", url("/api/echo"), {}, ""},
                              HttpRequest{"POST", url("/api/echo"), {}, "a=1"}}) {
    // exchange expects the start to succeed, so a missing library is reported later through the
    // delegate, unlike a malformed request, which is refused at once.
    Recording got = exchange(without, request);
    EXPECT_EQ(got.events, std::vector<std::string>{"fail"});
    EXPECT_NE(got.failure.find("HTTP is unavailable"), std::string::npos) << got.failure;
    EXPECT_NE(got.failure.find("libparlevo-no-such-curl.so.4"), std::string::npos) << got.failure;
  }
  auto start = std::chrono::steady_clock::now();
  std::thread([&] {
    without.sendSynchronous({"POST", url("/impression.php"), {}, "x"}, 5000ms);
  }).join();
  // The blocking call must not use up its 5 s limit when there is nothing to wait for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // Three attempts were made, two asynchronous and one blocking, yet one line is expected. Taking
  // it here also empties the log for the check in TearDown.
  const auto lines = fake.log.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("HTTP is unavailable"), std::string::npos) << lines[0];
  EXPECT_TRUE(emulator.requests().empty());
}

// Exit with an exchange in flight: the HTTP thread is parked before any exit handler
// of libcurl's runs, and the process ends at once and cleanly.
TEST_F(HttpClientTest, ExitWithAnExchangeInFlightEndsTheProcessCleanly) {
  emulator.setScenario({{"delay_ms", 5000}});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(testing::childReport([this] {
              auto* process = new CurlHttpClient();  // never destroyed, as the platform's own
              Recording recording;
              process->sendAsynchronous({"GET", url("/slow"), {}, ""},
                                        std::make_shared<RecordingDelegate>(recording));
              // Gives the request up to 5000 rounds of at least 1 ms to arrive, so that the exit
              // really happens with the exchange in flight.
              for (int i = 0; i < 5000 && emulator.requests("/slow").empty(); ++i) {
                std::this_thread::sleep_for(1ms);
              }
              // std::exit does not unwind this stack, so the recording the delegate refers to is
              // not destroyed on the way out. Status 3 marks a request that did not arrive exactly
              // once.
              std::exit(emulator.requests("/slow").size() == 1 ? 0 : 3);
            }),
            "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "the exit waited for the exchange";
}

// Out of file descriptors an exchange fails to its delegate and the process lives on;
// once descriptors are free again the next exchange goes through, whether libcurl was
// loaded before or not.
TEST_F(HttpClientTest, WithoutFileDescriptorsExchangesFailAndTheNextOnesWork) {
  // The child names each stage that went wrong.
  EXPECT_EQ(
      testing::childReport([this] {
        // A low limit means that a few hundred dup calls are enough to use up every descriptor.
        const rlimit limit{256, 256};
        setrlimit(RLIMIT_NOFILE, &limit);
        auto* process = new CurlHttpClient();  // never destroyed, as the platform's own
        std::vector<int> taken;
        const std::vector<std::pair<std::string, bool>> stages = {
            {"127.0.0.1", true}, {"127.0.0.1", false}, {"127.0.0.2", true}, {"127.0.0.2", false}};
        for (size_t i = 0; i < stages.size(); ++i) {
          const auto& [address, starved] = stages[i];
          // Duplicates descriptor 0 until dup returns -1 and remembers each copy. In a stage that
          // is not starved the condition is false at once and nothing is taken.
          for (int fd; starved && (fd = dup(0)) >= 0;) taken.push_back(fd);
          const auto events = exchange(*process, {"GET", url("/api/echo", address), {}, ""}).events;
          const auto expected = starved ? std::vector<std::string>{"fail"}
                                        : std::vector<std::string>{"response 200", "finish"};
          // The digit is the stage's index, so '2' in the report means that the third one went
          // wrong. The parent expects an empty report.
          if (events != expected) testing::childSays(static_cast<char>('0' + i));
          // Gives back everything this stage took, so that the next one starts with free
          // descriptors.
          for (int fd : taken) close(fd);
          taken.clear();
        }
        std::exit(0);
      }),
      "");
}

class HttpClientWithoutExtraTrustTest : public HttpClientTest {
 public:
  // Runs after the base constructor has set the variable, which leaves the client with the
  // system's anchors alone.
  HttpClientWithoutExtraTrustTest() { fake.environment.values.erase("PARLEVO_EXTRA_CA_FILE"); }
};

TEST_F(HttpClientWithoutExtraTrustTest, EmulatorCertificateIsRefused) {
  Recording got = exchange({"GET", url("/api/echo"), {}, ""});
  EXPECT_EQ(got.events, std::vector<std::string>{"fail"});
  std::thread([&] {
    client.sendSynchronous({"POST", url("/impression.php"), {}, "x"}, 5000ms);
  }).join();
  // Both exchanges end during the TLS handshake, so neither the path nor the body of a request was
  // sent.
  EXPECT_TRUE(emulator.requests().empty()) << "nothing may pass an unchecked certificate";
}

class HttpClientHostNameTest : public HttpClientTest {
 public:
  HttpClientHostNameTest() : HttpClientTest("127.0.0.1,127.0.0.3") {}
};

TEST_F(HttpClientHostNameTest, AddressNotInTheCertificateIsRefused) {
  // The emulator's anchor is trusted in this fixture, so the refusal can come only from comparing
  // the address with the certificate.
  Recording got = exchange({"GET", url("/api/echo", "127.0.0.3"), {}, ""});
  EXPECT_EQ(got.events, std::vector<std::string>{"fail"});
  std::thread([&] {
    client.sendSynchronous({"POST", url("/impression.php", "127.0.0.3"), {}, "x"}, 5000ms);
  }).join();
  EXPECT_TRUE(emulator.requests().empty());
  // The same emulator on a named address is trusted.
  EXPECT_EQ(exchange({"GET", url("/api/echo"), {}, ""}).events,
            (std::vector<std::string>{"response 200", "finish"}));
}

// The extra anchors join the system's: with a second emulator's certificate standing
// for the system's bundle, both emulators are trusted. (Without the extra file the
// first one is refused: HttpClientWithoutExtraTrustTest.)
TEST_F(HttpClientTest, ExtraAnchorsAreAddedToTheSystemsNeverInstead) {
  // A separate process with a certificate of its own, which the anchor file of the fixture's
  // emulator does not cover.
  testing::EmulatorProcess system("127.0.0.1");
  CurlHttpClient::Options options;
  options.systemBundle = system.caFile();
  CurlHttpClient withSystem(options);
  const std::vector<std::string> answered{"response 200", "finish"};
  // The fixture's emulator is asked again after the second one, so trust in it must survive an
  // exchange that relied on the other anchor.
  for (const std::string& address :
       {url("/api/echo"), "https://" + system.host() + "/api/echo", url("/api/echo")}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(exchange(withSystem, {"GET", address, {}, ""}).events, answered);
  }
}

}  // namespace
}  // namespace parlevo
