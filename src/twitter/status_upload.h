#pragma once

#include <string>
#include <string_view>

#include "platform/http_client.h"

namespace parlevo {

// The same for every upload.
inline constexpr std::string_view kUploadBoundary =
    "---------------------------14737809831466499882746641449";

// The status-with-media POST: the image part (the whole file, empty when it cannot be
// read) then the status part, both unescaped. The image is left for the HTTP client
// to read. Main thread.
HttpRequest statusUploadRequest(std::string_view status, const std::string& pathToImage,
                                std::string_view authHeader);

// One upload's connection: gathers its own response body and reports it once to
// "TwitterMac", so uploads in flight together never mix their answers. Main thread,
// as the client's callbacks arrive.
class StatusUpload final : public HttpConnectionDelegate {
 public:
  // Empties the body: only the bytes after the last response count.
  void didReceiveResponse(int status) override;
  void didReceiveData(std::string_view bytes) override;
  // "postImageSucceeded" whatever the status; absent when the body is not UTF-8.
  void didFinishLoading() override;
  void didFailWithError(const std::string& description) override;

 private:
  std::string payload_;
};

}  // namespace parlevo
