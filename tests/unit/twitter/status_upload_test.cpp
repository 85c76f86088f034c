/*
 * Checks an image upload from the exported call down to the request a fake HTTP client records,
 * and back up to the messages the game receives. A test posts, takes the recorded exchange, and
 * plays the server by calling the exchange's delegate; the resulting messages wait on the main
 * queue until the test runs it. The fixture owns a temporary folder with a small binary image and
 * fails a test that leaves a message, log line or request untaken. Expected bodies are put
 * together here independently, so a changed byte in the upload format shows up.
 */
#include "twitter/status_upload.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "parlevo/parlevo.h"

namespace parlevo {
namespace {

using testing::RecordedMessages;

// Assembled here from the literal pieces of the upload format.
const std::string kBoundary = "---------------------------14737809831466499882746641449";

// The text around the image and status comes to 353 bytes, the figure the size checks below count
// on.
std::string expectedBody(const std::string& image, const std::string& status) {
  return "--" + kBoundary + "\r\n" +
         "Content-Disposition: attachment; name=\"media[]\"; filename=\"screenshot.png\"\r\n" +
         "Content-Type: application/octet-stream\r\n\r\n" + image + "\r\n" + "--" + kBoundary +
         "\r\n" + "Content-Disposition: form-data; name=\"status\"\r\n\r\n" + status + "\r\n" +
         "--" + kBoundary + "--\r\n";
}

// The body as the client sends it, with the file it reads in its place.
std::string sentBody(const HttpRequest& request) {
  std::string body = request.body;
  if (request.bodyFile) {
    std::ifstream in(*request.bodyFile, std::ios::binary);
    // The request holds only the text around the image; bodyFileAt is the offset in that text
    // where the file's bytes belong.
    body.insert(request.bodyFileAt, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return body;
}

class StatusUploadTest : public ::testing::Test {
 protected:
  StatusUploadTest() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "parlevo-upload-XXXXXX");
    folder_ = mkdtemp(pattern.data());
    image_ = folder_ / "shot.png";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test can read it.
    std::ofstream(image_, std::ios::binary) << kImage;
  }
  ~StatusUploadTest() override { std::filesystem::remove_all(folder_); }

  void TearDown() override {
    // Draining first turns work still queued into messages, so a late or doubled report fails the
    // test that caused it.
    fake.mainQueue.drain();
    EXPECT_TRUE(fake.takeMessages().empty());
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_TRUE(fake.http.take().empty());
  }

  testing::FakeHttpClient::Exchange post(const char* status, const char* auth = "OAuth sig") {
    _twitterPostImage(status, image_.c_str(), auth);
    auto exchanges = fake.http.take();
    // This has to be EXPECT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. The fallback below avoids calling front() on an empty vector.
    EXPECT_EQ(exchanges.size(), 1u);
    return exchanges.empty() ? testing::FakeHttpClient::Exchange{} : exchanges.front();
  }

  RecordedMessages delivered() {
    fake.mainQueue.runPending();
    return fake.takeMessages();
  }

  // The explicit length keeps the NUL and the two bytes after it. The CR, LF and non-UTF-8 bytes
  // would reveal a body handled as text. As a member with an initializer, it is ready before the
  // constructor body writes the file.
  const std::string kImage = std::string("\x89PNG\r\n\x1A\n\0\x01\xFF", 11);
  std::filesystem::path folder_;
  std::filesystem::path image_;
  testing::FakePlatform fake;
};

TEST_F(StatusUploadTest, PostsTheMultipartBodyByteForByte) {
  auto exchange = post("Hello \xC3\xA9", "OAuth oauth_nonce=\"n\", oauth_signature=\"s\"");
  const HttpRequest& request = exchange.request;
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://127.0.0.1:9/1.1/statuses/update_with_media.json");
  using Headers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(request.headers,
            (Headers{{"Authorization", "OAuth oauth_nonce=\"n\", oauth_signature=\"s\""},
                     {"Content-Type", "multipart/form-data; boundary=" + kBoundary}}));
  // The text up to and including boundary= is 30 characters and the boundary is 56, which gives
  // 86.
  EXPECT_EQ(request.headers[1].second.size(), 86u);
  EXPECT_EQ(sentBody(request), expectedBody(kImage, "Hello \xC3\xA9"));
  // The status is 8 bytes, as its last letter takes two in UTF-8: 353 + 11 + 8 = 372.
  EXPECT_EQ(sentBody(request).size(), 353 + kImage.size() + 8);
  exchange.delegate->didReceiveResponse(200);
  exchange.delegate->didFinishLoading();
  EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "postImageSucceeded", "", {}}}));
}

// The status goes in byte for byte, line breaks and boundary text included. A null status, or one
// that is not valid UTF-8, leaves its part empty, but the part itself is still sent.
TEST_F(StatusUploadTest, PlacesStatusAndImageUnchanged) {
  struct Case {
    const char* name;
    const char* status;
    std::string statusBytes;
  };
  // Kept in a named variable because the table stores a pointer into it, which has to stay valid
  // through the loop.
  const std::string boundaryLine = "--" + kBoundary + "--";
  const Case cases[] = {
      {"null_status", nullptr, ""},
      {"empty_status", "", ""},
      {"crlf_and_ampersand", "a&b\r\nc", "a&b\r\nc"},
      {"boundary_line", boundaryLine.c_str(), boundaryLine},
      {"not_utf8_status", "\xFF", ""},
  };
  for (const auto& c : cases) {
    _twitterPostImage(c.status, image_.c_str(), "A");
    auto exchanges = fake.http.take();
    ASSERT_EQ(exchanges.size(), 1u) << c.name;
    EXPECT_EQ(sentBody(exchanges[0].request), expectedBody(kImage, c.statusBytes)) << c.name;
  }
}

// The header is still sent, and still first, so the position of Content-Type does not depend on
// the argument.
TEST_F(StatusUploadTest, NullHeaderValueGivesAnEmptyAuthorization) {
  auto exchange = post("s", nullptr);
  ASSERT_EQ(exchange.request.headers.size(), 2u);
  EXPECT_EQ(exchange.request.headers[0],
            (std::pair<std::string, std::string>{"Authorization", ""}));
}

// Here the log is the only trace: the game gets no message. A line break in the path is escaped so
// the entry stays on one line, and a path that is not UTF-8 prints as (null). Comparing the whole
// log also proves that neither the status nor the authorization value is written to it.
TEST_F(StatusUploadTest, APathWithNothingThereIsLoggedAndNothingIsSent) {
  struct Case {
    const char* path;
    std::string line;
  };
  const std::string missing = (folder_ / "missing.png").string();
  const Case cases[] = {
      {nullptr, "pathToImage  is not a valid path"},
      {"", "pathToImage  is not a valid path"},
      {missing.c_str(), "pathToImage " + missing + " is not a valid path"},
      {"/no/such\nfile", "pathToImage /no/such\\nfile is not a valid path"},
      {"\xC3", "pathToImage (null) is not a valid path"},
  };
  for (const auto& c : cases) {
    _twitterPostImage("secret status", c.path, "OAuth secret");
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{c.line});
    EXPECT_TRUE(fake.http.take().empty());
    EXPECT_TRUE(delivered().empty());
  }
}

// The calls are interleaved so that a buffer shared between uploads would mix the two bodies. The
// first body comes in two pieces that must be joined, and the messages follow the order of
// finishing, not of starting.
TEST_F(StatusUploadTest, TwoUploadsInFlightEachReportTheirOwnBody) {
  auto first = post("one");
  auto second = post("two");
  first.delegate->didReceiveResponse(200);
  second.delegate->didReceiveResponse(200);
  first.delegate->didReceiveData("{\"id\":");
  second.delegate->didReceiveData("{\"id\":2}");
  first.delegate->didReceiveData("1}");
  second.delegate->didFinishLoading();
  first.delegate->didFinishLoading();
  EXPECT_EQ(delivered(),
            (RecordedMessages{{"TwitterMac", "postImageSucceeded", "{\"id\":2}", {}},
                              {"TwitterMac", "postImageSucceeded", "{\"id\":1}", {}}}));
}

// The HTTP status does not decide the outcome: 401 and 500 are also reported as
// postImageSucceeded, with the body for the game to judge. A new response discards the data
// gathered before it, so 301 with moved and then 200 with final reports only final. A body that is
// not UTF-8 gives an absent parameter, while one with no data gives an empty string.
TEST_F(StatusUploadTest, ReportsWhatTheLastResponseBrought) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> responses;  // each response, then its data
    std::optional<std::string> param;
  };
  const Case cases[] = {
      {"ok", {{200, "{\"text\":\"ok\"}"}}, "{\"text\":\"ok\"}"},
      {"second_response_wins", {{301, "moved"}, {200, "final"}}, "final"},
      {"unauthorized", {{401, "{\"errors\":[32]}"}}, "{\"errors\":[32]}"},
      {"server_error_empty", {{500, ""}}, ""},
      {"not_utf8", {{200, std::string("\xC3\x28", 2)}}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto exchange = post("s");
    for (const auto& [status, data] : c.responses) {
      exchange.delegate->didReceiveResponse(status);
      // An empty entry means that no data call is made at all, not one with zero bytes.
      if (!data.empty()) exchange.delegate->didReceiveData(data);
    }
    exchange.delegate->didFinishLoading();
    EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "postImageSucceeded", c.param, {}}}))
        << c.name;
  }
}

// The data received before the failure is dropped; only the description reaches the game.
TEST_F(StatusUploadTest, TransportFailureReportsItsDescription) {
  auto exchange = post("s");
  exchange.delegate->didReceiveResponse(200);
  exchange.delegate->didReceiveData("partial");
  exchange.delegate->didFailWithError("Connection terminated unexpectedly");
  EXPECT_EQ(delivered(),
            (RecordedMessages{
                {"TwitterMac", "postImageFailed", "Connection terminated unexpectedly", {}}}));
}

// The game reads nothing of the image on its thread: the client reads it.
TEST_F(StatusUploadTest, TheImageIsLeftForTheClientToRead) {
  auto exchange = post("st");
  EXPECT_EQ(exchange.request.bodyFile, image_.string());
  // The 2 is the length of the status st; the image's 11 bytes are not counted, as they are not in
  // the body.
  EXPECT_EQ(exchange.request.body.size(), 353u + 2);
}

// Whatever keeps an upload from starting, the game hears of it.
TEST_F(StatusUploadTest, AnUploadThatCannotStartReportsWhy) {
  const std::string fifo = (folder_ / "fifo").string();
  // A blocking open of a FIFO for reading waits for a writer, and none comes here, so the upload
  // has to reject it by its kind or the test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    bool clientStarts;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"folder", folder_.string(), true,
       "pathToImage " + folder_.string() + " is not a readable regular file"},
      {"fifo", fifo, true, "pathToImage " + fifo + " is not a readable regular file"},
      {"refused by the client (a header with a line break, no thread)", image_.string(), false,
       "the upload could not be started"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With false the fake client refuses to start, which covers failures that come after the path
    // has been accepted.
    fake.http.canStart = c.clientStarts;
    _twitterPostImage("s", c.path.c_str(), "A");
    EXPECT_TRUE(fake.http.take().empty());
    EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "postImageFailed", c.why, {}}}));
  }
}

}  // namespace
}  // namespace parlevo
