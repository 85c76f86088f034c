#pragma once

#include <string>

namespace parlevo {

// The pages the loopback listener answers the browser with. Any thread.
namespace loopback_pages {

// At an answer address: a few lines of script read the address's query and fragment
// (a fragment never reaches a server), take both out of the browser's history and
// post them back to the same address as the form fields "query" and "fragment".
std::string relay();

// After an answer was taken.
std::string returnToGame();

// For a late answer to an address whose flow ended without one: says the login has
// ended and nothing was changed.
std::string ended();

// For anything else: a plain page that says nothing was changed.
std::string error();

}  // namespace loopback_pages
}  // namespace parlevo
