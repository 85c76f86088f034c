#pragma once

#include <string_view>

namespace parlevo {

// Whether the whole text matches the whole pattern, ignoring case (simple case
// folding): "*" in the pattern matches any run of characters, none included, "?"
// exactly one character. Both are UTF-8. Any thread.
bool isCaseInsensitiveLike(std::string_view text, std::string_view pattern);

}  // namespace parlevo
