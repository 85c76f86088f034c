#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/http_client.h"

namespace parlevo {

// The request methods a game may name: 0 GET, 1 POST, 2 DELETE.
bool isSupportedRequestMethod(int32_t method);

// True for an address whose scheme is https, in any letter case.
bool isHttpsAddress(const std::string& url);

// The request an account signs with its bearer token. Parameters, an object's members
// in key order, go into the query for GET and DELETE and into a form body for POST.
// The method must be a supported one. Any thread.
HttpRequest signedRequest(const std::string& url, int32_t method,
                          const std::optional<nlohmann::json>& parameters,
                          const std::string& accessToken);

// Main thread. Sends the request and reports its outcome to the game exactly once.
void performSignedRequest(HttpRequest request);

}  // namespace parlevo
