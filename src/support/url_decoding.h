#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlevo {

// Decodes each %XX once; a "%" without two hex digits stays as it is. With
// `plusIsSpace` (form text) "+" reads as a space, else it stays "+". The result is
// bytes, not checked for UTF-8. Any thread.
std::string percentDecoded(std::string_view text, bool plusIsSpace = false);

// The name=value pairs of a query or a form body, in order, both sides decoded as form
// text; a pair without "=" has the empty value. Any thread.
using FormFields = std::vector<std::pair<std::string, std::string>>;
FormFields formFields(std::string_view text);

// The value of the one field called `name`; absent when there is none, or more than
// one, so that a repeated field cannot pick which copy counts.
std::optional<std::string> onlyField(const FormFields& fields, std::string_view name);

}  // namespace parlevo
