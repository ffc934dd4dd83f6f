/*
 * Checks the named-reference lookup and the HTML 4.01 name table. BenannteReferenz takes the text
 * after an '&', returns how many bytes of it the matched name covers (0 for none) and sets an out
 * pointer to the entry, whose utf8 bytes are compared. A parameterized table drives those cases,
 * and Html4Name is probed by code point.
 */
#include <gtest/gtest.h>

#include <string>

#include "Entitaeten.h"

using namespace umlautix::cli;

namespace {

// One table row: nachUnd is the text that follows '&', laenge the expected matched length, utf8
// the expected replacement bytes; laenge 0 means no match.
struct Fall {
  const char* nachUnd;
  std::size_t laenge;
  const char* utf8;
};

class BenannteReferenzen : public testing::TestWithParam<Fall> {};

TEST_P(BenannteReferenzen, MatchTheLongestNameABrowserDecodes) {
  const Fall& fall = GetParam();
  const Entitaet* treffer = nullptr;
  EXPECT_EQ(BenannteReferenz(fall.nachUnd, &treffer), fall.laenge) << fall.nachUnd;
  // The entry is checked only for a match; for "notit;" the count is 3, since only "not" matches.
  if (fall.laenge != 0) {
    ASSERT_NE(treffer, nullptr);
    EXPECT_EQ(treffer->utf8, fall.utf8) << fall.nachUnd;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, BenannteReferenzen,
    testing::Values(Fall{"auml;", 5, "\xC3\xA4"}, Fall{"auml", 4, "\xC3\xA4"},
                    Fall{"aumlaut", 4, "\xC3\xA4"},       // old name, no ";" needed
                    Fall{"notin;", 6, "\xE2\x88\x89"},    // the longer name wins
                    Fall{"notit;", 3, "\xC2\xAC"},        // falls back to the old "not"
                    Fall{"hellip;", 7, "\xE2\x80\xA6"}, Fall{"hellip", 0, ""},  // new names need ";"
                    Fall{"euro;", 5, "\xE2\x82\xAC"}, Fall{"Euro;", 0, ""},     // case matters
                    Fall{"amp;", 4, "&"}, Fall{"AMP", 3, "&"}, Fall{"foo;", 0, ""},
                    Fall{"", 0, ""}, Fall{";", 0, ""}, Fall{"#228;", 0, ""},
                    Fall{"CounterClockwiseContourIntegral;", 32, "\xE2\x88\xB3"},
                    Fall{"fjlig;", 6, "fj"}));

TEST(Html4Namen, NameTheCharactersOfHtml401AndNothingElse) {
  // An empty result means the code point has no HTML 4.01 name.
  EXPECT_EQ(Html4Name(0xE4), "auml");
  EXPECT_EQ(Html4Name(0xDF), "szlig");
  EXPECT_EQ(Html4Name(0x20AC), "euro");
  EXPECT_EQ(Html4Name(0x201E), "bdquo");
  EXPECT_EQ(Html4Name(0xA0), "nbsp");
  EXPECT_EQ(Html4Name(0x22), "quot");
  EXPECT_EQ(Html4Name(0x202F), "");  // HTML5 only knows it by number
  EXPECT_EQ(Html4Name(0x27), "");    // &apos; came with XHTML
  EXPECT_EQ(Html4Name(0x41), "");
}

}  // namespace
