/*
 * Checks showsAt for each kind of address set: none, all, one page, and all but one page.
 */
#include "support/show_rule.h"

#include <gtest/gtest.h>

namespace parlevo {
namespace {

constexpr const char* kPage = "http://h.test/connect/uiserver.php";

TEST(ShowsAt, EachKindOfAddressSet) {
  const char* at = "https://H.test/connect/uiserver.php?x=1";
  const char* elsewhere = "https://h.test/other";
  EXPECT_FALSE(showsAt({}, at));
  EXPECT_TRUE(showsAt(ShowAddresses::all(), ""));
  EXPECT_TRUE(showsAt(ShowAddresses::at(kPage), at));
  EXPECT_FALSE(showsAt(ShowAddresses::at(kPage), elsewhere));
  EXPECT_FALSE(showsAt(ShowAddresses::allBut(kPage), at));
  EXPECT_TRUE(showsAt(ShowAddresses::allBut(kPage), elsewhere));
  // An empty address matches no page, so it falls outside the single exception and shows.
  EXPECT_TRUE(showsAt(ShowAddresses::allBut(kPage), ""));
}

}  // namespace
}  // namespace parlevo
