/*
 * Turns a rule into yes or no for one address; the target matters only to "at" and "allBut", which
 * are exact opposites.
 */
#include "support/show_rule.h"

#include "support/address_match.h"

namespace parlevo {

bool showsAt(const ShowAddresses& addresses, std::string_view address) {
  switch (addresses.kind) {
    case ShowAddresses::Kind::none:
      return false;
    case ShowAddresses::Kind::all:
      return true;
    case ShowAddresses::Kind::at:
      return addressMatches(address, addresses.target);
    case ShowAddresses::Kind::allBut:
      return !addressMatches(address, addresses.target);
  }
  // A kind outside the cases above shows nothing.
  return false;
}

}  // namespace parlevo
