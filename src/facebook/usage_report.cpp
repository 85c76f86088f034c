/*
 * Builds a form post whose body carries a URL-encoded JSON payload, and sends it synchronously
 * through the platform's HTTP client, blocking the calling thread.
 */
#include "facebook/usage_report.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "facebook/facebook_endpoints.h"
#include "platform/platform.h"
#include "support/json_text.h"
#include "support/url_query.h"

namespace parlevo {

namespace {
constexpr std::chrono::seconds kTimeout{30};
}  // namespace

HttpRequest usageReportRequest(const std::optional<std::string>& appId) {
  // The keys sort as the service expects them: appid, resource, version.
  nlohmann::json payload = nlohmann::json::object();
  if (appId) {
    // nlohmann::json keeps an object's keys sorted, so the order of these assignments does not
    // shape the text.
    payload["appid"] = *appId;
    payload["resource"] = "vossel_parlevo";
    payload["version"] = "1.0.0";
  }
  HttpRequest request;
  request.method = "POST";
  request.url = endpoints::facebookUsageReport();
  request.body =
      "plugin=featured_resources&payload=" + urlEncodeValue(JSONStringFromObject(payload));
  // Content-Length counts the encoded body, so the body must be complete before this line.
  request.headers = {{"Content-Length", std::to_string(request.body.size())},
                     {"Content-Type", "application/x-www-form-urlencoded"}};
  return request;
}

void sendUsageReport(const std::optional<std::string>& appId) {
  platform().http->sendSynchronous(usageReportRequest(appId), kTimeout);
}

}  // namespace parlevo
