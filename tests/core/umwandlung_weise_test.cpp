// The conversion in UTF-8, with '&' that stay and into a given place of the
// result, against the step-by-step rule. Built once per code path like the
// page-edge test (see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Umwandlung.h"
#include "weise_referenz.h"

namespace umlautix {
namespace {

using testhilfe::AmpOderNbspBleibt;
using testhilfe::Erwartet;

// Pieces in both encodings: the lists' characters, their near misses (a
// lone 0xC3, 0xC3 twice, other characters with that lead byte, the second
// byte of a umlaut alone), references and what almost is one.
const std::vector<std::string> bausteine = {
    "\xC3\xA4", "\xC3\x84", "\xC3\xB6", "\xC3\x96", "\xC3\xBC", "\xC3\x9C", "\xC3\x9F",
    "\xC3\xA9", "\xC3\x83", "\xC3", "\xC3\xC3", "\xA4", "\x9F", "\xC2\xA0", "\xE2\x82\xAC",
    "\xE4", "\xDF", "\xF6", "&", "&", ";", "&amp;", "&amp", "&nbsp;", "&auml;", "&szlig;",
    "&lt;", "&gt;", "&quot;", "&#228;", "\"", "<", ">", "\r\n", "Wort ",
};

std::string Zufallstext(std::mt19937& zufall) {
  const auto unter = [&](std::size_t n) { return static_cast<std::size_t>(zufall() % n); };
  // Most long enough for the vector loops, some of a few kilobytes.
  const std::size_t stuecke = unter(10) == 0 ? unter(2000) : unter(150);
  std::string text;
  for (std::size_t i = 0; i < stuecke; ++i) {
    if (unter(4) == 0)
      text.append(unter(70), static_cast<char>('a' + unter(26)));
    else
      text += bausteine[unter(bausteine.size())];
  }
  return text;
}

struct Weg {
  const char* name;
  const Folge* liste;
  Umwandlungsweise weise;
};

void PrintTo(const Weg& weg, std::ostream* os) { *os << weg.name; }

class UmwandlungsweiseAufZufallstexten : public ::testing::TestWithParam<Weg> {};

// Each result goes behind a piece that must stay, into a string that holds
// something else behind it or has too little room.
TEST_P(UmwandlungsweiseAufZufallstexten, EqualsTheStepByStepRuleBehindWhatStaysInFront) {
  const Weg& weg = GetParam();
  std::mt19937 zufall(8);
  std::string wiederverwendet;
  for (int runde = 0; runde < 1500; ++runde) {
    const std::string text = Zufallstext(zufall);
    const std::string vorn(zufall() % 50, 'v');
    const std::string erwartet = vorn + Erwartet(text, *weg.liste, weg.weise);
    std::string frisch = vorn;
    Umwandeln(text, *weg.liste, weg.weise, frisch, vorn.size());
    ASSERT_EQ(frisch, erwartet) << text;
    wiederverwendet.replace(0, std::min(vorn.size(), wiederverwendet.size()), vorn);
    if (wiederverwendet.size() < vorn.size()) wiederverwendet = vorn;
    Umwandeln(text, *weg.liste, weg.weise, wiederverwendet, vorn.size());
    ASSERT_EQ(wiederverwendet, erwartet) << text;
    // The result of the round before is longer now and then: its rest
    // behind the new one must go.
    wiederverwendet += "rest";
  }
}

const Umwandlungsweise kUtf8{true, nullptr};
const Umwandlungsweise kBleibt{false, AmpOderNbspBleibt};
const Umwandlungsweise kUtf8Bleibt{true, AmpOderNbspBleibt};

INSTANTIATE_TEST_SUITE_P(
    Umwandlung, UmwandlungsweiseAufZufallstexten,
    ::testing::Values(Weg{"OhneKlammer", &HinOhneKlammerFolge, {}},
                      Weg{"OhneKlammerUtf8", &HinOhneKlammerFolge, kUtf8},
                      Weg{"OhneKlammerBleibt", &HinOhneKlammerFolge, kBleibt},
                      Weg{"OhneKlammerUtf8Bleibt", &HinOhneKlammerFolge, kUtf8Bleibt},
                      Weg{"MitKlammerUtf8", &HinMitKlammerFolge, kUtf8},
                      Weg{"MitKlammerBleibt", &HinMitKlammerFolge, kBleibt},
                      Weg{"MitKlammerUtf8Bleibt", &HinMitKlammerFolge, kUtf8Bleibt},
                      Weg{"Rueck", &RueckFolge, {}},
                      Weg{"RueckUtf8", &RueckFolge, kUtf8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Umwandlungsweise, TheWayBackTurnsEveryForwardResultBackInUtf8) {
  std::mt19937 zufall(3);
  for (int runde = 0; runde < 500; ++runde) {
    const std::string text = Zufallstext(zufall);
    for (const Folge* hin : {&HinOhneKlammerFolge, &HinMitKlammerFolge}) {
      std::string geschuetzt, zurueck;
      Umwandeln(text, *hin, kUtf8, geschuetzt, 0);
      Umwandeln(geschuetzt, RueckFolge, kUtf8, zurueck, 0);
      ASSERT_EQ(zurueck, text);
    }
  }
}

TEST(Umwandlungsweise, IsRefusedForASequenceOfOnesOwn) {
  const Paar paare[] = {{"a", "b"}};
  std::string ergebnis = "bleibt";
  EXPECT_THROW(Umwandeln("a", Folge(paare), kUtf8, ergebnis, 0), std::invalid_argument);
  EXPECT_EQ(ergebnis, "bleibt");
}

}  // namespace
}  // namespace umlautix
