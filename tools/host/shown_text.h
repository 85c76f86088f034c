// How the demo host puts a text from the plug-in on one line of its output.
#pragma once

#include <string>
#include <string_view>

namespace parlevo::host {

// The text with control characters escaped, so that one line stays one line; a null
// pointer reads "(null)".
std::string shownText(const char* utf8);

// Stands in for a credential: only its length shows.
std::string hiddenText(const char* utf8);

// The messages whose parameter carries a credential (a token, or an address that
// holds one).
bool carriesCredential(std::string_view method);

}  // namespace parlevo::host
