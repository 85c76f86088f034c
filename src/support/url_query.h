#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlevo {

// Key/value pairs in the order they go into an address.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Percent-escapes a query or form value: everything but the letters, digits,
// -_.!~*'() and ;/:@$, becomes %XX of its UTF-8 bytes. Any thread.
std::string urlEncodeValue(std::string_view value);

// base?key=value&key=value with escaped values and keys as they are; the base alone
// when there are no parameters. Any thread.
std::string generateURL(const std::string& base, const std::optional<QueryParameters>& params);

}  // namespace parlevo
