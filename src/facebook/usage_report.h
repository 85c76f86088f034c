#pragma once

#include <optional>
#include <string>

#include "platform/http_client.h"

namespace parlevo {

// The plug-in's usage report: a form post naming the application id, the plug-in's
// resource and its version. Without an application id the payload is "{}". Any thread.
HttpRequest usageReportRequest(const std::optional<std::string>& appId);

// Sends the report and waits a bounded time for the exchange; the answer is ignored.
// Any thread but the main one.
void sendUsageReport(const std::optional<std::string>& appId);

}  // namespace parlevo
