#include "support/case_folding.h"

#include <gtest/gtest.h>

namespace parlevo {
namespace {

TEST(SimpleCaseFold, FoldsOneCodePointToOne) {
  EXPECT_EQ(simpleCaseFold(U'A'), U'a');
  EXPECT_EQ(simpleCaseFold(U'a'), U'a');
  EXPECT_EQ(simpleCaseFold(U'\u00C0'), U'\u00E0');
  EXPECT_EQ(simpleCaseFold(U'\u0100'), U'\u0101');  // every other code point in its run
  EXPECT_EQ(simpleCaseFold(U'\u0101'), U'\u0101');
  EXPECT_EQ(simpleCaseFold(U'\u1E9E'), U'\u00DF');  // capital sharp s: one code point
  EXPECT_EQ(simpleCaseFold(U'\u212A'), U'k');       // Kelvin sign
  EXPECT_EQ(simpleCaseFold(U'\U00010400'), U'\U00010428');
  EXPECT_EQ(simpleCaseFold(U'\u4E2D'), U'\u4E2D');
}

}  // namespace
}  // namespace parlevo
