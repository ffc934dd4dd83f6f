#include "Umwandlung.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Every non-ASCII character is written as its Windows-1252 byte: E4 ae,
// C4 Ae, F6 oe, D6 Oe, FC ue, DC Ue, DF sz.

namespace umlautix {
namespace {

// The rule written down as plainly as possible: pair by pair, each replaces
// every occurrence from the left and searches on behind the replacement.
std::string nacheinander(std::string text, const Folge& liste) {
  for (const Paar& paar : liste) {
    if (paar.suche.empty()) continue;
    std::string neu;
    std::size_t von = 0;
    for (std::size_t pos = text.find(paar.suche); pos != std::string::npos;
         pos = text.find(paar.suche, von)) {
      neu += text.substr(von, pos - von);
      neu += paar.ersatz;
      von = pos + paar.suche.size();
    }
    neu += text.substr(von);
    text = neu;
  }
  return text;
}

// ---------------------------------------------------------------------------
// Fixed examples

struct Beispiel {
  const char* name;
  std::string text;
  const Folge* liste;
  std::string erwartet;
};

std::ostream& operator<<(std::ostream& os, const Beispiel& b) { return os << b.name; }

const Folge* const ohne = &HinOhneKlammerFolge;
const Folge* const mit = &HinMitKlammerFolge;
const Folge* const rueck = &RueckFolge;

const std::vector<Beispiel> beispiele = {
    {"LeerOhne", "", ohne, ""},
    {"LeerMit", "", mit, ""},
    {"LeerRueck", "", rueck, ""},

    {"GruesseOhne", "Gr\xFC\xDF" "e & K\xFCsse", ohne, "Gr&uuml;&szlig;e &amp; K&uuml;sse"},
    {"MarkupMit", "<b>B\xE4r</b>", mit, "&lt;b&gt;B&auml;r&lt;/b&gt;"},
    {"MarkupOhne", "<b>B\xE4r</b>", ohne, "<b>B&auml;r</b>"},
    {"MarkupOhneGrossesOe", "<p>\xD6l</p>", ohne, "<p>&Ouml;l</p>"},
    {"AnfuehrungOhne", "a=\"1\"", ohne, "a=\"1\""},
    {"AnfuehrungMit", "a=\"1\"", mit, "a=&quot;1&quot;"},
    {"AlleUmlauteOhne", "\xC4\xD6\xDC\xE4\xF6\xFC\xDF", ohne,
     "&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&szlig;"},
    {"AlleUmlauteMit", "\xC4\xD6\xDC\xE4\xF6\xFC\xDF", mit,
     "&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&szlig;"},
    // The '&' of the new references must not be escaped a second time.
    {"ReferenzWirdGeschuetztOhne", "&amp;", ohne, "&amp;amp;"},
    {"ReferenzWirdGeschuetztMit", "&amp;", mit, "&amp;amp;"},
    {"NurAmpersandOhne", "&&", ohne, "&amp;&amp;"},

    {"MarkupRueck", "&lt;p&gt;Stra&szlig;e&lt;/p&gt;", rueck, "<p>Stra\xDF" "e</p>"},
    {"GrossesAeRueck", "&Auml;rger", rueck, "\xC4rger"},
    {"AlleRueck", "&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&szlig;&quot;&lt;&gt;&amp;", rueck,
     "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\"<>&"},
    // "&amp;" comes last: what it produces is not read again.
    {"GeschuetztesKleinerRueck", "&amp;lt;", rueck, "&lt;"},
    {"DoppeltGeschuetztRueck", "&amp;amp;", rueck, "&amp;"},
    {"GeschuetztesAnfuehrungRueck", "&amp;quot;", rueck, "&quot;"},
    {"GeschuetzterUmlautRueck", "&amp;auml;", rueck, "&auml;"},
    {"UnbekannteReferenzenRueck", "&AUML; &auml &#228; &nbsp;", rueck,
     "&AUML; &auml &#228; &nbsp;"},
    {"AmpersandVorReferenzRueck", "&&amp;;", rueck, "&&;"},
    {"AbgeschnittenRueck", "x &auml", rueck, "x &auml"},
    {"EinzelnesAmpersandRueck", "&", rueck, "&"},
    {"SemikolonAlleinRueck", "auml; lt;", rueck, "auml; lt;"},

    {"ZeilenumbruchOhne", "Zeile \xE4\r\nZeile <2>\r\n", ohne, "Zeile &auml;\r\nZeile <2>\r\n"},
    {"ZeilenumbruchMit", "\r\n\xDF\r\n", mit, "\r\n&szlig;\r\n"},
    {"ZeilenumbruchRueck", "&auml;\r\n&uuml;\r\n", rueck, "\xE4\r\n\xFC\r\n"},
    {"GetrennteReferenzRueck", "&au\r\nml; &lt\r\n;", rueck, "&au\r\nml; &lt\r\n;"},
};

class FestesBeispiel : public ::testing::TestWithParam<Beispiel> {};

TEST_P(FestesBeispiel, AlleWegeLiefernDasErwartete) {
  const Beispiel& b = GetParam();
  EXPECT_EQ(Umwandeln(b.text, *b.liste), b.erwartet);
  EXPECT_EQ(UmwandelnSchrittweise(b.text, *b.liste), b.erwartet);
  EXPECT_EQ(nacheinander(b.text, *b.liste), b.erwartet);
}

// Short texts only run through the scalar rest behind the 64-byte windows,
// and the SIMD loops only take a window while 128 bytes of input remain.
// Embedded in neutral text with that much behind it, every example lands
// once at every offset of a window and across every window boundary, inside
// the part the SIMD loops convert.
constexpr std::size_t kFenster = 64;
constexpr std::size_t kSimdVorlauf = 2 * kFenster;

TEST_P(FestesBeispiel, GiltAuchMittenImLangenText) {
  const Beispiel& b = GetParam();
  const std::string danach(kSimdVorlauf, 'y');
  for (std::size_t vorne = 0; vorne <= kFenster + b.text.size(); ++vorne) {
    const std::string davor(vorne, 'x');
    EXPECT_EQ(Umwandeln(davor + b.text + danach, *b.liste), davor + b.erwartet + danach)
        << "bei " << vorne << " Zeichen davor";
  }
}

INSTANTIATE_TEST_SUITE_P(Umwandlung, FestesBeispiel, ::testing::ValuesIn(beispiele),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Sequences of one's own go the step-by-step way.

const Paar kKette[] = {{"a", "b"}, {"b", "c"}};
const Paar kHalbieren[] = {{"aa", "a"}};
const Paar kLeer[] = {{"", "x"}, {"e", ""}};

struct EigenerFall {
  const char* name;
  Folge liste;
  std::string text;
  std::string erwartet;
};

std::ostream& operator<<(std::ostream& os, const EigenerFall& f) { return os << f.name; }

const std::vector<EigenerFall> eigeneFaelle = {
    {"Kette", kKette, "ab ba", "cc cc"},
    {"Halbieren", kHalbieren, "aaaaa", "aaa"},
    {"LeererSuchtext", kLeer, "eine Zeile", "in Zil"},
    // The pairs of RueckFolge without "&amp;" at the end: must not be taken
    // for RueckFolge.
    {"RueckOhneAmp", Folge{RueckFolge.begin(), RueckFolge.size() - 1}, "&amp;lt; &lt;",
     "&amp;lt; <"},
    {"NurAmp", Folge{HinMitKlammerFolge.begin(), 1}, "&\xE4<", "&amp;\xE4<"},
};

class EigeneFolge : public ::testing::TestWithParam<EigenerFall> {};

TEST_P(EigeneFolge, WirdPaarFuerPaarAngewendet) {
  const EigenerFall& f = GetParam();
  EXPECT_EQ(Umwandeln(f.text, f.liste), f.erwartet);
  EXPECT_EQ(UmwandelnSchrittweise(f.text, f.liste), f.erwartet);
}

INSTANTIATE_TEST_SUITE_P(Umwandlung, EigeneFolge, ::testing::ValuesIn(eigeneFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Every byte value

std::string alleBytes() {
  std::string s;
  for (int runde = 0; runde < 3; ++runde)
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

TEST(AlleBytes, NurDieGelistetenZeichenWerdenErsetzt) {
  const std::string text = alleBytes();
  std::string ohneErwartet, mitErwartet;
  for (char c : text) {
    std::string ersatz;
    switch (static_cast<unsigned char>(c)) {
      case '&': ersatz = "&amp;"; break;
      case 0xE4: ersatz = "&auml;"; break;
      case 0xC4: ersatz = "&Auml;"; break;
      case 0xF6: ersatz = "&ouml;"; break;
      case 0xD6: ersatz = "&Ouml;"; break;
      case 0xFC: ersatz = "&uuml;"; break;
      case 0xDC: ersatz = "&Uuml;"; break;
      case 0xDF: ersatz = "&szlig;"; break;
      default: ersatz = c;
    }
    ohneErwartet += ersatz;
    switch (c) {
      case '"': ersatz = "&quot;"; break;
      case '<': ersatz = "&lt;"; break;
      case '>': ersatz = "&gt;"; break;
      default: break;
    }
    mitErwartet += ersatz;
  }
  EXPECT_EQ(Umwandeln(text, HinOhneKlammerFolge), ohneErwartet);
  EXPECT_EQ(Umwandeln(text, HinMitKlammerFolge), mitErwartet);
  // No reference in it, only single '&'.
  EXPECT_EQ(Umwandeln(text, RueckFolge), text);
  EXPECT_EQ(Umwandeln(ohneErwartet, RueckFolge), text);
  EXPECT_EQ(Umwandeln(mitErwartet, RueckFolge), text);
}

// ---------------------------------------------------------------------------
// Random texts against the plain form of the rule

// Building blocks that give as many near-references and edge cases as possible.
const std::vector<std::string> bausteine = {
    "&", "&", "&", ";", ";", "&&", "&;", ";&",
    "&au", "uml;", "&amp", "amp;", "&amp;", "lt;", "gt;", "&lt", "&gt", "quot;", "&quot",
    "szlig;", "&sz", "&auml;", "&Auml;", "&ouml;", "&Ouml;", "&uuml;", "&Uuml;", "&szlig;",
    "&quot;", "&lt;", "&gt;", "&AMP;", "&#228;", "&nbsp;",
    "a", "u", "m", "l", "A", "O", "U", "o", "s", "z", "i", "g", "q", "t", "p",
    "\xE4", "\xC4", "\xF6", "\xD6", "\xFC", "\xDC", "\xDF", "\xFF", "\"", "<", ">",
    "\r\n", "\r", "\n", "Wort ", "Stra\xDF" "e ",
};

class Zufallstexte {
 public:
  explicit Zufallstexte(std::uint32_t saat) : zufall_(saat) {}

  std::string naechster() {
    // Mostly short, now and then a few kilobytes, so that the block loops
    // turn many rounds.
    const std::size_t wahl = unter(10);
    const std::size_t stuecke = wahl < 7 ? unter(40) : wahl < 9 ? unter(300) : unter(3000);
    std::string text;
    for (std::size_t i = 0; i < stuecke; ++i) {
      const std::size_t art = unter(8);
      if (art == 0) {
        text += static_cast<char>(unter(256));
      } else if (art == 1) {
        text.append(unter(40), static_cast<char>('a' + unter(26)));
      } else {
        text += bausteine[unter(bausteine.size())];
      }
    }
    return text;
  }

 private:
  std::size_t unter(std::size_t n) { return static_cast<std::size_t>(zufall_() % n); }

  std::mt19937 zufall_;
};

TEST(Zufallstexte, StimmenMitDerEinfachenRegelUeberein) {
  Zufallstexte quelle(20240611u);
  const Folge* const listen[] = {&HinOhneKlammerFolge, &HinMitKlammerFolge, &RueckFolge};
  for (int n = 0; n < 4000; ++n) {
    const std::string text = quelle.naechster();
    const std::string kopie = text;
    SCOPED_TRACE("Text Nr. " + std::to_string(n) + ": " + ::testing::PrintToString(text));
    for (const Folge* liste : listen) {
      ASSERT_EQ(Umwandeln(text, *liste), nacheinander(text, *liste));
      ASSERT_EQ(UmwandelnSchrittweise(text, *liste), nacheinander(text, *liste));
    }
    // Forward results are dense with references: good input for the backward one.
    for (const Folge* hin : {&HinOhneKlammerFolge, &HinMitKlammerFolge}) {
      const std::string geschuetzt = Umwandeln(text, *hin);
      ASSERT_EQ(Umwandeln(geschuetzt, RueckFolge), nacheinander(geschuetzt, RueckFolge));
      ASSERT_EQ(Umwandeln(geschuetzt, RueckFolge), text);
    }
    ASSERT_EQ(text, kopie);
  }
}

// The input is a view; nothing behind its end may be read, even where a
// reference would continue there.
TEST(Zufallstexte, SichtWirdNichtUeberIhrEndeGelesen) {
  Zufallstexte quelle(7u);
  std::string puffer;
  while (puffer.size() < 400) puffer += quelle.naechster();
  puffer.resize(400);
  puffer += Umwandeln(puffer, HinMitKlammerFolge);
  const std::string kopie = puffer;
  for (const Folge* liste : {&HinOhneKlammerFolge, &HinMitKlammerFolge, &RueckFolge}) {
    for (std::size_t laenge = 0; laenge <= puffer.size(); ++laenge) {
      const std::string_view sicht(puffer.data(), laenge);
      ASSERT_EQ(Umwandeln(sicht, *liste), nacheinander(std::string(sicht), *liste))
          << "Laenge " << laenge;
    }
  }
  EXPECT_EQ(puffer, kopie);
}

// From a few megabytes on, Umwandeln allocates the result differently (huge pages).
TEST(Zufallstexte, AuchGrosseTexteStimmen) {
  Zufallstexte quelle(99u);
  std::string text;
  while (text.size() < (std::size_t{5} << 20)) text += quelle.naechster();
  for (const Folge* liste : {&HinOhneKlammerFolge, &HinMitKlammerFolge, &RueckFolge})
    EXPECT_TRUE(Umwandeln(text, *liste) == nacheinander(text, *liste));
  EXPECT_TRUE(Umwandeln(Umwandeln(text, HinMitKlammerFolge), RueckFolge) == text);
}

}  // namespace
}  // namespace umlautix
