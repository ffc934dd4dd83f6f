#include "Filter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <cstdlib>
#include <future>
#include <random>
#include <regex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Auftrag.h"
#include "Erkennung.h"
#include "Parallel.h"
#include "Strom.h"
#include "Umwandlung.h"
#include "filterhilfen.h"

// Non-ASCII bytes are written as escapes: in Windows-1252 E4 is ä, C4 Ä,
// F6 ö, D6 Ö, FC ü, DC Ü, DF ß; in UTF-8 ä is C3 A4.

namespace umlautix::cli {
namespace {

const Folge& FolgeVon(Liste liste) {
  return liste == Liste::OhneKlammer  ? HinOhneKlammerFolge
         : liste == Liste::MitKlammer ? HinMitKlammerFolge
                                      : RueckFolge;
}

// One piece of a random text: its bytes in Windows-1252 and in UTF-8. Code
// points above U+00FF stand in Windows-1252 for a byte that no list knows.
struct Stueck {
  std::string cp1252;
  std::string utf8;
};

const std::vector<Stueck>& Stuecke() {
  static const std::vector<Stueck> stuecke = [] {
    std::vector<Stueck> s;
    for (const char* ascii : {"a", "Z", " ", "&", "\"", "<", ">", ";", "#", "x", "7", "\r\n", "\n",
                              "&auml;", "&Auml;", "&szlig;", "&amp;", "&lt;", "&gt;", "&quot;",
                              "&nbsp;", "&#228;", "&#xE4;", "&AUML;", "&amp", "&&", "&#;", "&1;"})
      s.push_back({ascii, ascii});
    s.push_back({std::string(1, '\0'), std::string(1, '\0')});
    const struct {
      unsigned char cp1252;
      const char* utf8;
    } andere[] = {
        {0xE4, "\xC3\xA4"}, {0xC4, "\xC3\x84"}, {0xF6, "\xC3\xB6"}, {0xD6, "\xC3\x96"},
        {0xFC, "\xC3\xBC"}, {0xDC, "\xC3\x9C"}, {0xDF, "\xC3\x9F"},
        {0xE9, "\xC3\xA9"},           // é
        {0xC3, "\xC3\x83"},           // Ã, the lead byte of the umlauts
        {0xA4, "\xC2\xA4"},           // ¤, the second byte of ä
        {0x80, "\xE2\x82\xAC"},       // €
        {0x81, "\xE4\xB8\xAD"},       // a CJK character that starts with E4
        {0x8D, "\xC4\x80"},           // Ā, which starts with C4
        {0x8F, "\xF0\x9F\x98\x80"},   // four bytes
    };
    for (const auto& z : andere) s.push_back({std::string(1, static_cast<char>(z.cp1252)), z.utf8});
    return s;
  }();
  return stuecke;
}

struct Zufallstext {
  std::string cp1252;
  std::string utf8;
};

Zufallstext Zufall(std::mt19937& zufall, std::size_t hoechstens) {
  Zufallstext t;
  const std::size_t anzahl = std::uniform_int_distribution<std::size_t>(0, hoechstens)(zufall);
  std::uniform_int_distribution<std::size_t> wahl(0, Stuecke().size() - 1);
  for (std::size_t i = 0; i < anzahl; ++i) {
    const Stueck& s = Stuecke()[wahl(zufall)];
    t.cp1252 += s.cp1252;
    t.utf8 += s.utf8;
  }
  return t;
}

std::vector<std::size_t> Schnitte(std::mt19937& zufall, std::size_t laenge) {
  std::vector<std::size_t> schnitte(std::uniform_int_distribution<std::size_t>(0, 12)(zufall));
  for (auto& s : schnitte) s = std::uniform_int_distribution<std::size_t>(0, laenge)(zufall);
  std::sort(schnitte.begin(), schnitte.end());
  return schnitte;
}

// What -s means, written independently of the filter: an '&' that begins a
// reference is copied, and the text between such ampersands is converted.
std::string SchonendErwartet(const std::string& text, const Folge& folge) {
  static const std::regex referenz("^&(?:[A-Za-z][A-Za-z0-9]*|#[0-9]+|#[xX][0-9A-Fa-f]+);");
  std::string ergebnis;
  std::size_t von = 0;
  for (std::size_t i = text.find('&'); i != std::string::npos; i = text.find('&', i + 1)) {
    const std::string vorn = text.substr(i, kLaengsteReferenz);
    if (!std::regex_search(vorn, referenz)) continue;
    ergebnis += UmwandelnSchrittweise(text.substr(von, i - von), folge) + "&";
    von = i + 1;
  }
  return ergebnis + UmwandelnSchrittweise(text.substr(von), folge);
}

// The Windows-1252 bytes of a random text back in UTF-8, by the same pieces.
std::string NachUtf8(const std::string& cp1252) {
  std::string utf8;
  for (const char c : cp1252) {
    const auto b = static_cast<unsigned char>(c);
    bool gefunden = b < 0x80;
    if (gefunden) utf8 += c;
    for (const Stueck& s : Stuecke())
      if (!gefunden && s.cp1252 == std::string(1, c)) {
        utf8 += s.utf8;
        gefunden = true;
      }
    if (!gefunden) {  // a Latin-1 character that a reference became
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

struct Lauf {
  const char* name;
  Liste liste;
  bool schonend;
};

void PrintTo(const Lauf& lauf, std::ostream* os) { *os << lauf.name; }

class FilterAufZufallstexten : public ::testing::TestWithParam<Lauf> {};

// Mostly short texts, whose blocks the conversion works through byte by
// byte; every tenth long enough for its vector loops.
std::size_t LaengeIn(int runde) { return runde % 10 == 0 ? 1000 : 60; }

TEST_P(FilterAufZufallstexten, Windows1252InAnyBlocksEqualsTheListsOnTheWholeText) {
  const Lauf lauf = GetParam();
  const Filter filter(lauf.liste, Kodierung::Cp1252, lauf.schonend);
  std::mt19937 zufall(1252);
  for (int runde = 0; runde < 3000; ++runde) {
    const std::string text = Zufall(zufall, LaengeIn(runde)).cp1252;
    const std::string erwartet = lauf.schonend ? SchonendErwartet(text, FolgeVon(lauf.liste))
                                               : UmwandelnSchrittweise(text, FolgeVon(lauf.liste));
    ASSERT_EQ(InBloecken(filter, text, Schnitte(zufall, text.size())), erwartet) << text;
  }
}

TEST_P(FilterAufZufallstexten, Utf8EqualsTheListsOnTheDecodedText) {
  const Lauf lauf = GetParam();
  const Filter filter(lauf.liste, Kodierung::Utf8, lauf.schonend);
  std::mt19937 zufall(65001);
  for (int runde = 0; runde < 3000; ++runde) {
    const Zufallstext text = Zufall(zufall, LaengeIn(runde));
    const std::string dekodiert = lauf.schonend
                                      ? SchonendErwartet(text.cp1252, FolgeVon(lauf.liste))
                                      : UmwandelnSchrittweise(text.cp1252, FolgeVon(lauf.liste));
    ASSERT_EQ(InBloecken(filter, text.utf8, Schnitte(zufall, text.utf8.size())), NachUtf8(dekodiert))
        << text.utf8;
  }
}

TEST_P(FilterAufZufallstexten, EveryCutInsideAReferenceGivesTheSameResult) {
  const Lauf lauf = GetParam();
  const std::string mitte =
      "&auml;&Auml;&ouml;&Ouml;&uuml;&Uuml;&szlig;&quot;&lt;&gt;&amp;&amp;auml;&nbsp;&#228;&#xe4;"
      "&CounterClockwiseContourIntegral;&auml\xE4\xDF\xC3\xA4\xC3\x9F\xC3&"
      "&Laengste0Referenz0die0s0stehen0laesst0;&";  // 40 characters, the longest -s keeps
  // Around it enough text that the pieces on either side of a cut are
  // long enough for the vector loops.
  const std::string rand(200, 'x');
  const std::string text = rand + mitte + rand;
  for (const Kodierung kodierung : {Kodierung::Cp1252, Kodierung::Utf8}) {
    const Filter filter(lauf.liste, kodierung, lauf.schonend);
    const std::string ganz = InBloecken(filter, text, {});
    for (std::size_t a = rand.size(); a <= rand.size() + mitte.size(); ++a)
      for (std::size_t b = a; b <= std::min(text.size(), a + 9); ++b)
        ASSERT_EQ(InBloecken(filter, text, {a, b}), ganz) << "cut at " << a << " and " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(, FilterAufZufallstexten,
                         ::testing::Values(Lauf{"OhneKlammer", Liste::OhneKlammer, false},
                                           Lauf{"MitKlammer", Liste::MitKlammer, false},
                                           Lauf{"Rueck", Liste::Rueck, false},
                                           Lauf{"OhneKlammerSchonend", Liste::OhneKlammer, true},
                                           Lauf{"MitKlammerSchonend", Liste::MitKlammer, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Schonend, ASecondRunChangesNothing) {
  std::mt19937 zufall(2);
  for (const Liste liste : {Liste::OhneKlammer, Liste::MitKlammer})
    for (const Kodierung kodierung : {Kodierung::Cp1252, Kodierung::Utf8}) {
      const Filter filter(liste, kodierung, true);
      for (int runde = 0; runde < 2000; ++runde) {
        const Zufallstext t = Zufall(zufall, 60);
        const std::string& text = kodierung == Kodierung::Utf8 ? t.utf8 : t.cp1252;
        const std::string einmal = InBloecken(filter, text, Schnitte(zufall, text.size()));
        ASSERT_EQ(InBloecken(filter, einmal, Schnitte(zufall, einmal.size())), einmal) << text;
      }
    }
}

TEST(Schonend, LeavesReferencesAndEncodesEveryOtherAmpersand) {
  const struct {
    const char* name;
    std::string text;
    std::string erwartet;
  } faelle[] = {
      {"named", "&amp; &nbsp; &auml; &x1;", "&amp; &nbsp; &auml; &x1;"},
      {"numeric", "&#228; &#xE4; &#XE4;", "&#228; &#xE4; &#XE4;"},
      {"no semicolon", "&amp &auml", "&amp;amp &amp;auml"},
      {"not a name", "&1a; &#; &#x; &#xG; & ;", "&amp;1a; &amp;#; &amp;#x; &amp;#xG; &amp; ;"},
      {"raw characters", "Gr\xFC\xDF" "e & K\xFCsse", "Gr&uuml;&szlig;e &amp; K&uuml;sse"},
      {"too long", "&" + std::string(39, 'a') + ";", "&amp;" + std::string(39, 'a') + ";"},
      {"longest kept", "&" + std::string(38, 'a') + ";", "&" + std::string(38, 'a') + ";"},
      {"at the end", "a&", "a&amp;"},
  };
  const Filter filter(Liste::OhneKlammer, Kodierung::Cp1252, true);
  for (const auto& fall : faelle) {
    std::string aus;
    filter.Umwandeln(fall.text, true, aus);
    EXPECT_EQ(aus, fall.erwartet) << fall.name;
  }
}

// --- Encoding -------------------------------------------------------------

TEST(Kodierung, IsDecidedByBomThenUtf8ValidityThenMetaCharset) {
  const struct {
    const char* name;
    std::string anfang;
    bool html;
    Kodierung erwartet;
  } faelle[] = {
      {"UTF-8 BOM over invalid bytes", "\xEF\xBB\xBF" "Gr\xFC\xDF" "e", false, Kodierung::Utf8},
      {"valid with multi-byte", "Gr\xC3\xBC\xC3\x9F" "e", false, Kodierung::Utf8},
      {"invalid", "Gr\xFC\xDF" "e", false, Kodierung::Cp1252},
      {"cut-off sequence at the end", "Gr\xC3", false, Kodierung::Cp1252},
      {"overlong", "\xC0\x80", false, Kodierung::Cp1252},
      {"surrogate", "\xED\xA0\x80", false, Kodierung::Cp1252},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, Kodierung::Cp1252},
      {"ASCII", "<p>Hallo</p>", false, Kodierung::Cp1252},
      {"ASCII HTML, meta UTF-8", "<html><head><META Charset = \"UTF-8\"></head>", true, Kodierung::Utf8},
      {"ASCII HTML, http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
       true, Kodierung::Utf8},
      {"ASCII HTML, meta utf8 in double quotes", "<meta charset=\"utf8\">", true, Kodierung::Utf8},
      {"ASCII HTML, meta in single quotes", "<meta charset='utf-8'>", true, Kodierung::Utf8},
      {"ASCII HTML, meta latin1", "<meta charset=iso-8859-1>", true, Kodierung::Cp1252},
      {"ASCII HTML, no meta", "<p>&auml;</p>", true, Kodierung::Cp1252},
      {"ASCII text with meta", "<meta charset=utf-8>", false, Kodierung::Cp1252},
      // The prescan of the first 1024 bytes passes over comments and reads
      // attributes whole; a meta needs charset, or http-equiv with content.
      {"ASCII HTML, meta in a comment", "<!-- <meta charset=utf-8> -->", true, Kodierung::Cp1252},
      {"ASCII HTML, charset in another attribute", "<meta name=\"charset=utf-8\" content=\"charset=utf-8\">",
       true, Kodierung::Cp1252},
      {"ASCII HTML, a failing label, then one", "<meta charset=\" \"><meta charset=utf-8>", true, Kodierung::Utf8},
      {"ASCII HTML, UTF-16 declared means UTF-8", "<meta charset=utf-16le>", true, Kodierung::Utf8},
      // After it, a declaration counts where the parser meets it in the
      // head: not in a script, not after the first tag of the body.
      {"ASCII HTML, meta after 1024 bytes of white space", std::string(1024, ' ') + "<meta charset=utf-8>", true,
       Kodierung::Utf8},
      {"ASCII HTML, late meta after a title, a style and text",
       "<html><head><title>" + std::string(1100, 'T') + "</title><style>p{}</style>Hallo "
       "<META http-equiv=content-type content='text/html;charset=utf&#45;8'>",
       true, Kodierung::Utf8},
      {"ASCII HTML, late meta after </head>", "<head><title>" + std::string(1100, 'T') + "</title></head>"
       "<meta charset=utf-8>", true, Kodierung::Cp1252},
      {"ASCII HTML, late meta in the body", "<title>" + std::string(1100, 'T') + "</title><p><meta charset=utf-8>",
       true, Kodierung::Cp1252},
      {"ASCII HTML, late meta in a script", "<script>" + std::string(1100, ' ') +
       "document.write('<meta charset=utf-8>')</script>", true, Kodierung::Cp1252},
      {"multi-byte beats meta", "<meta charset=windows-1252>\xC3\xA4", true, Kodierung::Utf8},
  };
  for (const auto& fall : faelle)
    EXPECT_EQ(KodierungErkennen(fall.anfang, true, fall.html, {}, fall.html), fall.erwartet) << fall.name;
  EXPECT_THROW(KodierungErkennen("\xFF\xFEG\0", true, false, {}), KodierungFehler);
  EXPECT_THROW(KodierungErkennen("\xFE\xFF\0G", true, false, {}), KodierungFehler);
  EXPECT_THROW(KodierungErkennen(std::string_view("\0\0\xFE\xFF\0\0\0G", 8), true, false, {}),
               KodierungFehler);  // UTF-32BE
}

TEST(Kodierung, OneCharacterDecidesWhereverItStandsInLongAscii) {
  for (std::size_t vorn = 0; vorn < 40; ++vorn)
    for (const std::size_t hinten : {std::size_t{0}, std::size_t{1}, std::size_t{9}, std::size_t{33}}) {
      const std::string a(vorn, 'a'), b(hinten, 'b');
      EXPECT_EQ(KodierungErkennen(a + "\xC3\xA4" + b, true, false, {}), Kodierung::Utf8) << vorn << " " << hinten;
      EXPECT_EQ(KodierungErkennen(a + "\xF0\x9F\x98\x80" + b, true, false, {}), Kodierung::Utf8) << vorn;
      EXPECT_EQ(KodierungErkennen(a + "\xE4" + b, true, false, {}), Kodierung::Cp1252) << vorn << " " << hinten;
      EXPECT_EQ(KodierungErkennen(a + "\xA4" + b, true, false, {}), Kodierung::Cp1252) << vorn << " " << hinten;
    }
}

TEST(Kodierung, Utf8CheckHoldsASequenceCutBetweenPieces) {
  const std::string text = "a\xF0\x9F\x98\x80" "b\xC3\xA4";
  for (std::size_t schnitt = 0; schnitt <= text.size(); ++schnitt) {
    Utf8Pruefer pruefer;
    pruefer.Weiter(text.substr(0, schnitt));
    pruefer.Weiter(text.substr(schnitt));
    EXPECT_TRUE(pruefer.Gueltig()) << schnitt;
    EXPECT_TRUE(pruefer.HatteMehrbyte());
  }
  Utf8Pruefer halb;
  halb.Weiter("a\xC3");
  EXPECT_TRUE(halb.GueltigBisher());
  EXPECT_FALSE(halb.Gueltig());
}

// Runs tun on a thread of its own and ends the test program at once when
// it has not returned within the frist: threads that wait for each other
// forever would otherwise hold the run until ctest's timeout.
void Binnen(std::chrono::seconds frist, std::function<void()> tun) {
  std::packaged_task<void()> aufgabe(std::move(tun));
  std::future<void> ende = aufgabe.get_future();
  std::thread faden(std::move(aufgabe));
  if (ende.wait_for(frist) != std::future_status::ready) {
    ADD_FAILURE() << "still running after " << frist.count() << " s";
    std::fflush(stdout);
    std::_Exit(1);
  }
  faden.join();
  ende.get();
}

// The vector check takes blocks of 64 bytes, and those of ASCII and
// characters from U+00C0 to U+00FF alone a quicker way. A character cut off
// by the next one or by ASCII is a fault also where it ends a block and
// what follows would pass the quicker way.
TEST(Kodierung, ACutOffCharacterIsAFaultWhereverItStands) {
  std::string umlaute;
  for (int i = 0; i < 40; ++i) umlaute += "\xC3\xA4 ";
  for (const std::string abgeschnitten : {"\xC3", "\xE2", "\xE2\x82", "\xF0", "\xF0\x9F", "\xF0\x9F\x98"})
    for (const std::string& danach : {umlaute, std::string(200, 'a')})
      for (std::size_t vorn = 0; vorn < 140; ++vorn) {
        Utf8Pruefer pruefer;
        pruefer.Weiter(std::string(vorn, 'a') + abgeschnitten + danach);
        EXPECT_FALSE(pruefer.GueltigBisher()) << ::testing::PrintToString(abgeschnitten) << " after " << vorn;
        Utf8Pruefer ganz;
        ganz.Weiter(std::string(vorn, 'a') + "\xE2\x82\xAC\xF0\x9F\x98\x80" + danach);
        EXPECT_TRUE(ganz.Gueltig()) << vorn;
      }
}

// Parts checked apart, each from the start of a character, and joined say
// what one check of the whole says.
TEST(Kodierung, Utf8ChecksOfPartsJoinAsOneCheck) {
  const struct {
    const char* vorn;
    const char* hinten;
    const char* danach;  // given to the joined check
  } faelle[] = {
      {"a", "b\xC3\xA4", ""},
      {"\xC3\xA4", "b", ""},
      {"a\xE2\x82", "b", ""},           // cut off in front of the cut
      {"a", "b\xF0\x9F", "\x98\x80"},  // open at the end of the second
      {"a", "b\xF0\x9F", "c"},
      {"\xFF", "a", ""},
      {"a", "\xFF", ""},
      {"", "", ""},
  };
  for (const auto& fall : faelle) {
    Utf8Pruefer ganz, vorn, hinten;
    ganz.Weiter(std::string(fall.vorn) + fall.hinten);
    ganz.Weiter(fall.danach);
    vorn.Weiter(fall.vorn);
    hinten.Weiter(fall.hinten);
    vorn.Anhaengen(hinten);
    vorn.Weiter(fall.danach);
    const std::string was = std::string(fall.vorn) + "|" + fall.hinten + "|" + fall.danach;
    EXPECT_EQ(vorn.Gueltig(), ganz.Gueltig()) << was;
    EXPECT_EQ(vorn.GueltigBisher(), ganz.GueltigBisher()) << was;
    EXPECT_EQ(vorn.HatteMehrbyte(), ganz.HatteMehrbyte()) << was;
  }
}

// Well-formed UTF-8 as the Unicode standard tabulates it (table 3-7): each
// character is one row's bytes, each within its range.
enum class Form { Ganz, Offen, Kaputt };

Form Utf8Form(std::string_view text) {
  struct Zeile {
    int laenge;
    unsigned char von[4], bis[4];
  };
  static const Zeile tabelle[] = {
      {1, {0x00}, {0x7F}},
      {2, {0xC2, 0x80}, {0xDF, 0xBF}},
      {3, {0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}},
      {3, {0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}},
      {3, {0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}},
      {3, {0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}},
      {4, {0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}},
      {4, {0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}},
      {4, {0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}},
  };
  for (std::size_t i = 0; i < text.size();) {
    const Zeile* passend = nullptr;
    for (const Zeile& z : tabelle) {
      bool passt = true;
      for (int k = 0; k < z.laenge && i + k < text.size(); ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        passt = passt && b >= z.von[k] && b <= z.bis[k];
      }
      if (passt) passend = &z;
    }
    if (passend == nullptr) return Form::Kaputt;
    if (i + passend->laenge > text.size()) return Form::Offen;
    i += passend->laenge;
  }
  return Form::Ganz;
}

// Mostly well-formed, with a fault now and then, long enough for the
// vector check: characters of every length and at the ends of their
// ranges, and every kind of fault.
std::string Utf8Zufall(std::mt19937& zufall) {
  static const std::vector<std::string> gut = {
      "a", "Wort ", "\r\n", "\xC3\xA4", "\xC2\x80", "\xDF\xBF", "\xE2\x82\xAC", "\xE0\xA0\x80",
      "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80",
      "\xF4\x8F\xBF\xBF", "\xF3\xBF\xBF\xBF"};
  static const std::vector<std::string> schlecht = {
      "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC3", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80",
      "\xE2\x82", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF0\x9F\x98",
      "\xFF", "\xE4", "\xC3\xA4\xA4"};
  const auto unter = [&](std::size_t n) { return static_cast<std::size_t>(zufall() % n); };
  const std::size_t stuecke = unter(200);
  const bool mitFehler = unter(2) == 0;
  std::string text;
  for (std::size_t i = 0; i < stuecke; ++i)
    text += mitFehler && unter(60) == 0 ? schlecht[unter(schlecht.size())] : gut[unter(gut.size())];
  return text;
}

TEST(Kodierung, Utf8CheckAgreesWithTheStandardsTableInAnyPieces) {
  std::mt19937 zufall(3243);
  for (int runde = 0; runde < 5000; ++runde) {
    const std::string text = Utf8Zufall(zufall);
    Utf8Pruefer pruefer;
    std::size_t von = 0;
    for (const std::size_t schnitt : Schnitte(zufall, text.size())) {
      pruefer.Weiter(std::string_view(text).substr(von, schnitt - von));
      von = schnitt;
    }
    pruefer.Weiter(std::string_view(text).substr(von));
    const Form form = Utf8Form(text);
    ASSERT_EQ(pruefer.Gueltig(), form == Form::Ganz) << ::testing::PrintToString(text);
    ASSERT_EQ(pruefer.GueltigBisher(), form != Form::Kaputt) << ::testing::PrintToString(text);
    if (form == Form::Ganz)
      ASSERT_EQ(pruefer.HatteMehrbyte(), std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }));
  }
}

// --- Reading in blocks ----------------------------------------------------

std::string Strom(int fd, const StromEinstellung& einstellung, StromErgebnis* ergebnis = nullptr) {
  std::string aus;
  const StromErgebnis e = Stroemen(fd, einstellung, [&](std::string_view b) { aus += b; });
  if (ergebnis) *ergebnis = e;
  return aus;
}

TEST(Stroemen, SmallPiecesOfAFileOrAPipeGiveTheWholeConversion) {
  std::mt19937 zufall(7);
  std::string text;
  while (text.size() < 20000) text += Zufall(zufall, 50).cp1252;
  for (const Liste liste : {Liste::OhneKlammer, Liste::MitKlammer, Liste::Rueck}) {
    const std::string erwartet = UmwandelnSchrittweise(text, FolgeVon(liste));
    StromEinstellung e;
    e.liste = liste;
    e.kodierung = Kodierung::Cp1252;
    e.stueck = 41;
    e.fenster = 100;
    Datei datei(text);
    StromErgebnis ergebnis;
    EXPECT_EQ(Strom(datei.fd(), e, &ergebnis), erwartet);
    EXPECT_EQ(ergebnis.gelesen, text.size());
    EXPECT_EQ(ergebnis.geschrieben, erwartet.size());

    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    std::thread schreiber([&] {
      (void)!::write(rohr[1], text.data(), text.size());
      ::close(rohr[1]);
    });
    EXPECT_EQ(Strom(rohr[0], e), erwartet);
    schreiber.join();
    ::close(rohr[0]);
  }
}

TEST(Stroemen, AFileIsJudgedWholeEvenBeyondTheFirstBlock) {
  // UTF-8 up to far past the first block, then one Windows-1252 byte: the
  // file is not UTF-8, so its ä (E4) becomes a reference, and the "ä" in
  // UTF-8 bytes at the start stays as two unknown characters.
  const std::string text = "\xC3\xA4" + std::string(5000, 'a') + "\xE4";
  StromEinstellung e;
  e.stueck = 64;
  Datei datei(text);
  StromErgebnis ergebnis;
  EXPECT_EQ(Strom(datei.fd(), e, &ergebnis), "\xC3\xA4" + std::string(5000, 'a') + "&auml;");
  EXPECT_EQ(ergebnis.kodierung, Kodierung::Cp1252);

  Datei utf8("\xEF\xBB\xBF" + std::string(5000, 'a') + "\xC3\xA4");
  EXPECT_EQ(Strom(utf8.fd(), e, &ergebnis), "\xEF\xBB\xBF" + std::string(5000, 'a') + "&auml;");
  EXPECT_EQ(ergebnis.kodierung, Kodierung::Utf8);
}

// A pure-ASCII page whose head declares UTF-8 after its first 1024 bytes, and
// after the first block: backwards, its references become UTF-8, as a
// browser reads the page when the server names no encoding. Past the head
// the declaration counts for nothing, nor in standard input read as text.
TEST(Stroemen, APageFollowsADeclarationLateInItsHead) {
  const std::string kopf = "<html><head><title>" + std::string(1120, 'T') + "</title>";
  const struct {
    bool seite;
    const char* davor;  // in front of the declaration
    Kodierung erwartet;
  } faelle[] = {{true, "", Kodierung::Utf8}, {true, "</head>", Kodierung::Cp1252}, {false, "", Kodierung::Cp1252}};
  for (const auto& fall : faelle) {
    StromEinstellung e;
    e.liste = Liste::Rueck;
    e.alle = e.metaBeachten = true;
    e.seite = fall.seite;
    e.stueck = 64;
    const std::string seite = kopf + fall.davor + "<meta charset=\"utf-8\"><p>&auml; &euro;</p>";
    const std::string erwartet = kopf + fall.davor + "<meta charset=\"utf-8\"><p>" +
                                 (fall.erwartet == Kodierung::Utf8 ? "\xC3\xA4 \xE2\x82\xAC" : "\xE4 \x80") + "</p>";
    Datei datei(seite);
    StromErgebnis ergebnis;
    EXPECT_EQ(Strom(datei.fd(), e, &ergebnis), erwartet) << fall.seite << fall.davor;
    EXPECT_EQ(ergebnis.kodierung, fall.erwartet) << fall.seite << fall.davor;
  }
}

// A large file is checked in pieces side by side, each from the start of a
// character near its cut. Whatever a cut hits, the file is judged as
// whole: one fault anywhere, or one character of more than one byte
// anywhere, decides.
TEST(Kodierung, AFileCheckedInPiecesOnSeveralThreadsIsJudgedWhole) {
  const std::string ascii(3000, 'a');
  const struct {
    const char* name;
    std::string text;
    Kodierung erwartet;
  } faelle[] = {
      {"four-byte characters only", [] { std::string s; while (s.size() < 6000) s += "\xF0\x9F\x98\x80"; return s; }(),
       Kodierung::Utf8},
      {"three-byte characters only", [] { std::string s; while (s.size() < 6000) s += "\xE2\x82\xAC"; return s; }(),
       Kodierung::Utf8},
      {"multi-byte only at the end", ascii + ascii + "\xC3\xA4", Kodierung::Utf8},
      {"fault only at the end", "\xC3\xA4" + ascii + ascii + "\xE4", Kodierung::Cp1252},
      {"fault in the middle", "\xC3\xA4" + ascii + "\xE4" + ascii, Kodierung::Cp1252},
      {"continuation bytes at every cut", "\xC3\xA4" + std::string(6000, '\x80'), Kodierung::Cp1252},
      {"cut-off character at the end", "\xC3\xA4" + ascii + ascii + "\xF0\x9F\x98", Kodierung::Cp1252},
      {"ASCII only", ascii + ascii, Kodierung::Cp1252},
  };
  // Up to three bytes in front move the cuts to every place in a character.
  for (const auto& fall : faelle)
    for (const std::string vorn : {"", "a", "ab", "abc"})
      for (const unsigned faeden : {1u, 2u, 3u})
        for (const std::size_t stueck : {std::size_t{64}, std::size_t{100}}) {
          StromEinstellung e;
          e.stueck = stueck;
          e.faeden = faeden;
          Datei datei(vorn + fall.text);
          StromErgebnis ergebnis;
          Strom(datei.fd(), e, &ergebnis);
          EXPECT_EQ(ergebnis.kodierung, fall.erwartet)
              << fall.name << ", " << vorn.size() << " bytes in front, " << faeden << " threads";
          EXPECT_EQ(ergebnis.gelesen, vorn.size() + fall.text.size()) << fall.name;
        }
}

TEST(Stroemen, KeepsEveryByteThatIsNotConverted) {
  std::string alle;
  for (int b = 0; b < 256; ++b) alle += static_cast<char>(b);
  alle += "\r\r\n\n\0\0";
  StromEinstellung e;
  e.liste = Liste::Rueck;
  Datei datei(alle);
  EXPECT_EQ(Strom(datei.fd(), e), alle);
  StromErgebnis ergebnis;
  Datei nochmal(alle);
  e.liste = Liste::OhneKlammer;
  EXPECT_EQ(Strom(nochmal.fd(), e, &ergebnis), UmwandelnSchrittweise(alle, HinOhneKlammerFolge));
  EXPECT_TRUE(ergebnis.Geaendert());
}

// -p reads a file only up to the piece that holds its first change, unless
// that change depends on an encoding that the rest of the file decides:
// then the rest is checked first, and the answer is the one of the whole.
TEST(Stroemen, CheckingStopsAtTheFirstChangeThatNoLaterByteCanUndo) {
  const std::string mitte(200000, 'a');
  const struct {
    const char* fall;
    std::string text;
    Liste liste;
    bool alle, seite;
    bool geaendert, frueh;  // frueh: reading stopped well before the end
  } faelle[] = {
      {"& in the first piece", "&" + mitte, Liste::OhneKlammer, false, false, true, true},
      {"a change only at the end", mitte + "\xC3\xA4", Liste::OhneKlammer, false, false, true, false},
      {"nothing to change", mitte, Liste::OhneKlammer, false, false, false, false},
      // UTF-8's ä changes, Windows-1252's two characters would not, and the
      // last byte makes the file Windows-1252.
      {"ä in UTF-8, not UTF-8 at the end", "\xC3\xA4" + mitte + "\xFF", Liste::OhneKlammer, false, false, false, false},
      {"ä in UTF-8 through the whole", "\xC3\xA4" + mitte + "\xC3\xB6", Liste::OhneKlammer, false, false, true, true},
      // --alle changes those bytes in either encoding.
      {"--alle, not UTF-8 at the end", "\xC3\xA4" + mitte + "\xFF", Liste::OhneKlammer, true, false, true, true},
      {"-r, a reference either encoding holds", "&auml;" + mitte + "\xFF", Liste::Rueck, false, false, true, true},
      {"a page, & only in a script", "<script>a && b</script>" + mitte, Liste::OhneKlammer, false, true, false, false},
      {"a page, ü in its text", "<p>\xC3\xBC" + mitte, Liste::OhneKlammer, false, true, true, true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    StromEinstellung e;
    e.liste = f.liste;
    e.alle = f.alle;
    e.seite = f.seite;
    e.stueck = 4096;
    // What the whole conversion says.
    Datei ganz(f.text);
    StromErgebnis erwartet;
    Strom(ganz.fd(), e, &erwartet);
    ASSERT_EQ(erwartet.Geaendert(), f.geaendert);

    e.bisZurAenderung = true;
    Datei datei(f.text);
    StromErgebnis ergebnis;
    Strom(datei.fd(), e, &ergebnis);
    EXPECT_EQ(ergebnis.Geaendert(), f.geaendert);
    // Reading goes on from the file position; the check of the encoding
    // reads with pread and leaves it.
    const off_t gelesen = ::lseek(datei.fd(), 0, SEEK_CUR);
    if (f.frueh)
      EXPECT_LT(gelesen, 3 * 4096);
    else
      EXPECT_EQ(gelesen, static_cast<off_t>(f.text.size()));
  }
}

TEST(Stroemen, APipeWithAGivenEncodingIsConvertedAsItComes) {
  int rohr[2];
  ASSERT_EQ(::pipe(rohr), 0);
  std::mutex sperre;
  std::condition_variable signal;
  bool ausgegeben = false, vorDemEnde = false;
  std::thread schreiber([&] {
    const std::string teil(300000, '\xE4');
    (void)!::write(rohr[1], teil.data(), teil.size());
    std::unique_lock<std::mutex> halt(sperre);
    vorDemEnde = signal.wait_for(halt, std::chrono::seconds(20), [&] { return ausgegeben; });
    halt.unlock();
    ::close(rohr[1]);
  });
  StromEinstellung e;
  e.kodierung = Kodierung::Cp1252;
  std::size_t laenge = 0;
  Stroemen(rohr[0], e, [&](std::string_view b) {
    laenge += b.size();
    std::lock_guard<std::mutex> halt(sperre);
    ausgegeben = true;
    signal.notify_one();
  });
  schreiber.join();
  ::close(rohr[0]);
  EXPECT_TRUE(vorDemEnde);
  EXPECT_EQ(laenge, 300000u * 6);
}

// --- A large file on several threads ------------------------------------

// Each thread finds where its piece begins from the bytes in front of it;
// pieces of 41 bytes put those places inside references and characters.
TEST_P(FilterAufZufallstexten, SeveralThreadsGiveWhatOneReaderGives) {
  const Lauf lauf = GetParam();
  std::mt19937 zufall(3);
  Zufallstext text;
  while (text.cp1252.size() < 30000) {
    const Zufallstext t = Zufall(zufall, 50);
    text.cp1252 += t.cp1252;
    text.utf8 += t.utf8;
  }
  const std::string erwartet = lauf.schonend ? SchonendErwartet(text.cp1252, FolgeVon(lauf.liste))
                                             : UmwandelnSchrittweise(text.cp1252, FolgeVon(lauf.liste));
  const std::string vorn = "davor";  // read by someone else already
  // Pieces of 300 bytes are converted partly by the vector loops.
  for (const Kodierung kodierung : {Kodierung::Cp1252, Kodierung::Utf8})
    for (const auto [faeden, stueck] : {std::pair{2u, 41u}, std::pair{3u, 41u}, std::pair{2u, 300u}}) {
      const std::string& bytes = kodierung == Kodierung::Utf8 ? text.utf8 : text.cp1252;
      StromEinstellung e;
      e.liste = lauf.liste;
      e.kodierung = kodierung;
      e.schonend = lauf.schonend;
      e.stueck = stueck;
      e.faeden = faeden;
      Datei datei(vorn + bytes);
      ASSERT_EQ(::lseek(datei.fd(), static_cast<off_t>(vorn.size()), SEEK_SET), static_cast<off_t>(vorn.size()));
      StromErgebnis ergebnis;
      const std::string aus = Strom(datei.fd(), e, &ergebnis);
      const std::string was = std::to_string(faeden) + " threads, pieces of " + std::to_string(stueck) + ", " +
                              (kodierung == Kodierung::Utf8 ? "UTF-8" : "Windows-1252");
      EXPECT_TRUE(aus == (kodierung == Kodierung::Utf8 ? NachUtf8(erwartet) : erwartet)) << was;
      EXPECT_EQ(ergebnis.gelesen, bytes.size()) << was;
      EXPECT_EQ(ergebnis.geschrieben, aus.size()) << was;
      // Whoever reads the input next finds it at its end, as after read().
      EXPECT_EQ(::lseek(datei.fd(), 0, SEEK_CUR), static_cast<off_t>(vorn.size() + bytes.size())) << was;
    }
}

TEST(Stroemen, AFileThatChangesWhileItIsReadGivesTheConversionOfWhatWasRead) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Gr\xFC\xDF" "e &amp; K\xFCsse\r\n";
  const std::string dazu = "\xC4rger & \xD6l";
  StromEinstellung e;
  e.liste = Liste::OhneKlammer;
  e.kodierung = Kodierung::Cp1252;
  e.stueck = 64;
  e.faeden = 2;
  {
    // Cut to a third while the first piece goes out: the pieces behind the
    // cut are not written, and reading goes on where the file now ends.
    Datei datei(text);
    std::string aus;
    const StromErgebnis ergebnis = Stroemen(datei.fd(), e, [&](std::string_view b) {
      if (aus.empty()) EXPECT_EQ(::ftruncate(datei.fd(), static_cast<off_t>(text.size() / 3)), 0);
      aus += b;
    });
    EXPECT_GE(ergebnis.gelesen, text.size() / 3);
    EXPECT_LT(ergebnis.gelesen, text.size());
    EXPECT_TRUE(aus == UmwandelnSchrittweise(text.substr(0, ergebnis.gelesen), HinOhneKlammerFolge));
  }
  {
    // What is added while it is read is converted too.
    Datei datei(text);
    std::string aus;
    const StromErgebnis ergebnis = Stroemen(datei.fd(), e, [&](std::string_view b) {
      if (aus.empty()) EXPECT_EQ(::pwrite(datei.fd(), dazu.data(), dazu.size(), static_cast<off_t>(text.size())),
                                 static_cast<ssize_t>(dazu.size()));
      aus += b;
    });
    EXPECT_EQ(ergebnis.gelesen, text.size() + dazu.size());
    EXPECT_TRUE(aus == UmwandelnSchrittweise(text + dazu, HinOhneKlammerFolge));
  }
}

// A pipe is judged by its first bytes (the window); where the window ends
// inside a UTF-8 sequence, the rest of that sequence decides, as it does in
// a file, and nothing after it.
TEST(Stroemen, APipeIsJudgedAsAFileWhereItsWindowEndsInsideASequence) {
  constexpr std::size_t kFenster = 200;
  const std::string x(kFenster, 'x');
  const struct {
    const char* name;
    std::string bytes;
    Kodierung erwartet;
    std::optional<Kodierung> alsRohr = std::nullopt;
  } faelle[] = {
      {"the input ends on the lead byte cut off", "\xC3\xA4" + x.substr(3) + "\xC3", Kodierung::Cp1252},
      {"the sequence goes on right", x.substr(1) + "\xC3\xA4 und mehr", Kodierung::Utf8},
      {"the sequence goes on wrong", "\xC3\xA4" + x.substr(3) + "\xC3" "x und mehr", Kodierung::Cp1252},
      {"four bytes cut after two", x.substr(2) + "\xF0\x9F\x98\x80" "z", Kodierung::Utf8},
      {"four bytes cut after three, wrong", x.substr(3) + "\xF0\x9F\x98" "z", Kodierung::Cp1252},
      {"the window ends between sequences", x.substr(2) + "\xC3\xA4" "\xC3\xBC", Kodierung::Utf8},
      // The file is judged whole and has a fault; the pipe's window does not
      // reach it, though a byte of it comes in the same read.
      {"a fault right after the cut sequence", "\xC3\xBC" + x.substr(3) + "\xC3\xA4" "\xFF", Kodierung::Cp1252,
       Kodierung::Utf8},
  };
  for (const auto& fall : faelle) {
    StromEinstellung e;
    e.fenster = kFenster;
    e.stueck = 40;
    Datei datei(fall.bytes);
    StromErgebnis alsDatei, alsRohr;
    const std::string ausDatei = Strom(datei.fd(), e, &alsDatei);
    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    ASSERT_EQ(::write(rohr[1], fall.bytes.data(), fall.bytes.size()), static_cast<ssize_t>(fall.bytes.size()));
    ::close(rohr[1]);
    const std::string ausRohr = Strom(rohr[0], e, &alsRohr);
    ::close(rohr[0]);
    const Kodierung rohrErwartet = fall.alsRohr.value_or(fall.erwartet);
    EXPECT_EQ(alsDatei.kodierung, fall.erwartet) << fall.name;
    EXPECT_EQ(alsRohr.kodierung, rohrErwartet) << fall.name;
    if (rohrErwartet == fall.erwartet) EXPECT_EQ(ausRohr, ausDatei) << fall.name;
    else EXPECT_EQ(ausRohr.substr(0, 6), "&uuml;") << fall.name;
  }
}

TEST(Stroemen, AWriteErrorOnAnotherThreadEndsTheRunWithThatError) {
  const std::string text(100000, '\xE4');
  StromEinstellung e;
  e.kodierung = Kodierung::Cp1252;
  e.stueck = 100;
  e.faeden = 2;
  Datei datei(text);
  int aufrufe = 0;
  Binnen(std::chrono::seconds(30), [&] {
    EXPECT_THROW(Stroemen(datei.fd(), e,
                          [&](std::string_view) {
                            if (++aufrufe == 3) throw std::runtime_error("voll");
                          }),
                 std::runtime_error);
  });
  EXPECT_EQ(aufrufe, 3);
}

// --- Rewriting in place while others write --------------------------------

namespace fs = std::filesystem;

class Ordner {
 public:
  Ordner() {
    std::string muster = (fs::temp_directory_path() / "umwandeln-XXXXXX").string();
    pfad_ = ::mkdtemp(muster.data());
  }
  ~Ordner() { fs::remove_all(pfad_); }
  fs::path operator/(const std::string& name) const { return pfad_ / name; }
  const fs::path& Pfad() const { return pfad_; }

 private:
  fs::path pfad_;
};

std::string Lesen(const fs::path& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Schreiben(const fs::path& pfad, const std::string& bytes, std::ios::openmode art = std::ios::trunc) {
  std::ofstream(pfad, std::ios::binary | art) << bytes;
}

std::vector<std::string> Namen(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename());
  std::sort(namen.begin(), namen.end());
  return namen;
}

// Another program changes the file after it was read and before the
// converted text takes its place: the file keeps that program's work.
TEST(VorOrt, AFileChangedAfterItWasReadIsLeftAsTheOtherWriterLeftIt) {
  const std::string klein = "Gr\xFC\xDF" "e & K\xFCsse\r\n";
  std::string gross;  // more than is held in memory before the result goes to a file
  while (gross.size() <= (std::size_t{17} << 20)) gross += klein;
  const struct {
    const char* weg;
    const std::string* text;
    bool zweiterName;  // a second hard link makes the save write through the name
  } wege[] = {
      {"replaced by a new file", &klein, false},
      {"written through its name", &klein, true},
      {"large, from the spill file", &gross, false},
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> schreiber;
    const char* danach;  // what the file holds afterwards; nullptr: it is gone
  } schreiber[] = {
      {"appends", [](const fs::path& p) { Schreiben(p, "angeh\xE4ngt", std::ios::app); }, nullptr},
      {"moves another file over it",
       [](const fs::path& p) {
         Schreiben(p.string() + ".neu", "ganz neu \xE4");
         fs::rename(p.string() + ".neu", p);
       },
       "ganz neu \xE4"},
      {"deletes it", [](const fs::path& p) { fs::remove(p); }, nullptr},
      {"rewrites it with as many bytes",
       [](const fs::path& p) {
         std::string gleich = Lesen(p);
         gleich[0] = 'K';
         Schreiben(p, gleich);
       },
       nullptr},
  };
  for (const auto& weg : wege)
    for (const auto& fall : schreiber) {
      SCOPED_TRACE(std::string(weg.weg) + ", another program " + fall.name);
      Ordner ordner;
      const fs::path datei = ordner / "seite.txt";
      Schreiben(datei, *weg.text);
      if (weg.zweiterName) fs::create_hard_link(datei, ordner / "zweit.txt");
      std::string erwartet;
      Einstellungen einstellung;
      einstellung.ziel = Ziel::VorOrt;
      einstellung.vorDemSpeichern = [&](const std::string& pfad) {
        fall.schreiber(pfad);
        erwartet = fs::exists(pfad) ? Lesen(pfad) : "(gone)";
      };
      const Bericht bericht = Bearbeiten({datei.string(), {}}, einstellung);
      EXPECT_TRUE(bericht.fehlgeschlagen);
      EXPECT_EQ(bericht.fehler, "Datei \"" + datei.string() +
                                    "\" wurde w\xC3\xA4hrend der Umwandlung ver\xC3\xA4ndert und bleibt, wie sie ist.");
      EXPECT_TRUE((fs::exists(datei) ? Lesen(datei) : "(gone)") == erwartet);
      if (fall.danach != nullptr) EXPECT_EQ(erwartet, fall.danach);
      std::vector<std::string> namen;
      if (fs::exists(datei)) namen.push_back("seite.txt");
      if (weg.zweiterName) namen.push_back("zweit.txt");
      EXPECT_EQ(Namen(ordner.Pfad()), namen) << "something was left behind";
    }
}

// --- Threads --------------------------------------------------------------

TEST(Parallel, ReportsInOrderOfTheInputsAndPassesAnExceptionOn) {
  std::vector<std::string> gemeldet;
  Parallel(
      200, 4,
      [](std::size_t i) {
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 300));
        Bericht b;
        b.ausgabe = std::to_string(i);
        return b;
      },
      [&](Bericht& b) { gemeldet.push_back(b.ausgabe); });
  ASSERT_EQ(gemeldet.size(), 200u);
  for (std::size_t i = 0; i < gemeldet.size(); ++i) EXPECT_EQ(gemeldet[i], std::to_string(i));

  Binnen(std::chrono::seconds(30), [] {
    EXPECT_THROW(Parallel(
                     50, 3,
                     [](std::size_t i) -> Bericht {
                       if (i == 17) throw std::runtime_error("kaputt");
                       return {};
                     },
                     [](Bericht&) {}),
                 std::runtime_error);
  });
}

// Inputs that a walk still finds while the first are worked on: each is
// reported once, in order, and the run ends when the walk does, also
// where it finds nothing.
TEST(Parallel, InputsStillComingAreReportedInOrderUntilTheyEnd) {
  for (const std::size_t anzahl : {std::size_t{0}, std::size_t{1}, std::size_t{120}}) {
    SCOPED_TRACE(anzahl);
    std::mutex sperre;
    std::condition_variable neu;
    std::size_t da = 0;
    bool fertig = false;
    std::thread walk([&] {
      for (std::size_t i = 0; i < anzahl; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 200));
        const std::lock_guard<std::mutex> halt(sperre);
        ++da;
        neu.notify_all();
      }
      const std::lock_guard<std::mutex> halt(sperre);
      fertig = true;
      neu.notify_all();
    });
    std::vector<std::string> gemeldet;
    Binnen(std::chrono::seconds(30), [&] {
      Parallel(
          [&](std::size_t i) {
            std::unique_lock<std::mutex> halt(sperre);
            neu.wait(halt, [&] { return i < da || fertig; });
            return i < da;
          },
          3,
          [](std::size_t i) {
            Bericht b;
            b.ausgabe = std::to_string(i);
            return b;
          },
          [&](Bericht& b) { gemeldet.push_back(b.ausgabe); });
    });
    walk.join();
    ASSERT_EQ(gemeldet.size(), anzahl);
    for (std::size_t i = 0; i < gemeldet.size(); ++i) EXPECT_EQ(gemeldet[i], std::to_string(i));
  }
}

}  // namespace
}  // namespace umlautix::cli
