/*
 * Builds the multipart body of an upload around a gap for the image, and collects the answer to
 * it. The request holds only the text framing, the image's path and the offset where its bytes
 * belong. The connection object then gathers the response piece by piece and queues one message to
 * the host when loading finishes or fails.
 */
#include "twitter/status_upload.h"

#include <optional>
#include <utility>

#include "host/host_message.h"
#include "host/message_names.h"
#include "support/utf8.h"
#include "twitter/twitter_endpoints.h"

namespace parlevo {

namespace {

constexpr std::string_view kImageDisposition =
    "Content-Disposition: attachment; name=\"media[]\"; filename=\"screenshot.png\"\r\n";
constexpr std::string_view kImageType = "Content-Type: application/octet-stream\r\n\r\n";
constexpr std::string_view kStatusDisposition =
    "Content-Disposition: form-data; name=\"status\"\r\n\r\n";
// The length of the body without status and image: two delimiters, the part headers, a line break
// after each part and the closing delimiter. A status of 5 bytes makes a body of 358. Change it
// together with the appends in statusUploadRequest.
constexpr size_t kFraming = (2 + kUploadBoundary.size() + 2) * 2 + kImageDisposition.size() +
                            kImageType.size() + 2 + kStatusDisposition.size() + 2 +
                            (2 + kUploadBoundary.size() + 4);
static_assert(kFraming == 353);

void appendDelimiter(std::string& body) {
  body += "--";
  body += kUploadBoundary;
  body += "\r\n";
}

}  // namespace

HttpRequest statusUploadRequest(std::string_view status, const std::string& pathToImage,
                                std::string_view authHeader) {
  HttpRequest request;
  request.method = "POST";
  request.url = endpoints::twitterStatusUpload();
  request.headers.emplace_back("Authorization", authHeader);
  request.headers.emplace_back("Content-Type",
                               "multipart/form-data; boundary=" + std::string(kUploadBoundary));

  std::string& body = request.body;
  body.reserve(kFraming + status.size());
  appendDelimiter(body);
  body += kImageDisposition;
  body += kImageType;
  // Read by the client off the main thread: a big image costs the game nothing. A file
  // that cannot be read leaves the image part empty; the upload still goes out.
  request.bodyFile = pathToImage;
  // Taken after the blank line that ends the image headers and before the line break that closes
  // the part, so the order of these appends matters.
  request.bodyFileAt = body.size();
  body += "\r\n";
  appendDelimiter(body);
  body += kStatusDisposition;
  body += status;
  body += "\r\n--";
  body += kUploadBoundary;
  body += "--\r\n";
  return request;
}

void StatusUpload::didReceiveResponse(int) {
  payload_.clear();
}

void StatusUpload::didReceiveData(std::string_view bytes) {
  payload_ += bytes;
}

void StatusUpload::didFinishLoading() {
  // Takes the body out and leaves the member empty before anything is reported.
  std::string body = std::exchange(payload_, {});
  std::optional<std::string> text;
  // Otherwise the text stays absent, which differs from an empty response, reported as an empty
  // text.
  if (isValidUtf8(body)) text = std::move(body);
  queueHostMessage(messages::twitter::kReceiver, messages::twitter::kPostImageSucceeded,
                   std::move(text));
}

void StatusUpload::didFailWithError(const std::string& description) {
  payload_.clear();
  queueHostMessage(messages::twitter::kReceiver, messages::twitter::kPostImageFailed, description);
}

}  // namespace parlevo
