#pragma once

#include <glib.h>

#include <string>

namespace parlevo {

// An address's origin as one text, "scheme://host:port": scheme and host in lower case,
// the port filled in when the address has none (443 for https, else 80). Any thread.
std::string originOf(GUri* uri);

}  // namespace parlevo
