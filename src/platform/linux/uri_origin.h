#pragma once

#include <string>
#include <string_view>

namespace parlevo {

// An absolute address's origin as one text, "scheme://host:port": scheme and host in
// lower case, the port filled in when the address has none (443 for https, else 80).
// Empty when the address has no authority or is not plainly written: user information,
// escapes or other characters outside a host name or a bracketed IPv6 literal, a port
// that is no number up to 65535. Callers treat an empty origin as matching nothing.
// Any thread.
std::string originOf(std::string_view address);

}  // namespace parlevo
