// --alle: every character outside ASCII as a reference, and back.
#include "Alle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "Entitaeten.h"
#include "Filter.h"
#include "Strom.h"
#include "filterhilfen.h"

namespace umlautix::cli {
namespace {

// Every character of Windows-1252 above 127: its byte, its code point and
// the reference that --alle writes for it. 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// are undefined; a browser decodes their numbers to the same code points.
struct Zeile {
  // The Windows-1252 byte this row stands for. The rows cover 0x80 to 0xFF, one each, which is why
  // the first test asserts 128 rows.
  unsigned char byte;
  // The code point this byte decodes to. From 0xA0 on it is computed as the byte itself; below
  // that it comes from the literal list.
  char32_t zeichen;
  // The named reference where a name exists, otherwise the decimal form, as for 0x81 and 0x8E.
  std::string referenz;
};

// Builds the 32 rows for 0x80 to 0x9F from the literal list, then appends 96 rows for 0xA0 to
// 0xFF. The result is in byte order, so index k holds byte 0x80 + k; Zufall relies on this when it
// draws indexes 0 to 127.
std::vector<Zeile> TabelleBauen() {
  std::vector<Zeile> t = {
      {0x80, 0x20AC, "&euro;"},  {0x81, 0x0081, "&#129;"},  {0x82, 0x201A, "&sbquo;"},
      {0x83, 0x0192, "&fnof;"},  {0x84, 0x201E, "&bdquo;"}, {0x85, 0x2026, "&hellip;"},
      {0x86, 0x2020, "&dagger;"}, {0x87, 0x2021, "&Dagger;"}, {0x88, 0x02C6, "&circ;"},
      {0x89, 0x2030, "&permil;"}, {0x8A, 0x0160, "&Scaron;"}, {0x8B, 0x2039, "&lsaquo;"},
      {0x8C, 0x0152, "&OElig;"}, {0x8D, 0x008D, "&#141;"},  {0x8E, 0x017D, "&#381;"},
      {0x8F, 0x008F, "&#143;"},  {0x90, 0x0090, "&#144;"},  {0x91, 0x2018, "&lsquo;"},
      {0x92, 0x2019, "&rsquo;"}, {0x93, 0x201C, "&ldquo;"}, {0x94, 0x201D, "&rdquo;"},
      {0x95, 0x2022, "&bull;"},  {0x96, 0x2013, "&ndash;"}, {0x97, 0x2014, "&mdash;"},
      {0x98, 0x02DC, "&tilde;"}, {0x99, 0x2122, "&trade;"}, {0x9A, 0x0161, "&scaron;"},
      {0x9B, 0x203A, "&rsaquo;"}, {0x9C, 0x0153, "&oelig;"}, {0x9D, 0x009D, "&#157;"},
      {0x9E, 0x017E, "&#382;"},  {0x9F, 0x0178, "&Yuml;"},
  };
  // From 0xA0 on, byte and code point are the same (ISO-8859-1).
  static const char* const latin1[96] = {
      "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
      "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
      "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
      "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
      "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
      "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
      "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
      "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
      "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
      "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
      "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
      "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
  };
  // Index i gives byte and code point 0xA0 + i. For example, i = 4 yields 0xA4 with "&curren;",
  // and i = 95 reaches 0xFF with "&yuml;".
  for (unsigned i = 0; i < 96; ++i)
    t.push_back({static_cast<unsigned char>(0xA0 + i), 0xA0 + i, std::string("&") + latin1[i] + ";"});
  return t;
}

const std::vector<Zeile>& Tabelle() {
  // A function-local static, built on the first call and shared by every test after it.
  static const std::vector<Zeile> tabelle = TabelleBauen();
  return tabelle;
}

// Encodes a code point as UTF-8 by hand, so the expected strings do not come from the converter
// under test. For example, 0xE4 is below 0x800: 0xC0 | (0xE4 >> 6) = 0xC3 and 0x80 | 0x24 = 0xA4,
// giving "\xC3\xA4". No range is checked; callers pass only table and AndereZeichen code points.
std::string Utf8(char32_t z) {
  std::string s;
  if (z < 0x80) {
    s += static_cast<char>(z);
  } else if (z < 0x800) {
    s += static_cast<char>(0xC0 | (z >> 6));
    s += static_cast<char>(0x80 | (z & 0x3F));
  } else if (z < 0x10000) {
    s += static_cast<char>(0xE0 | (z >> 12));
    s += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (z & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (z >> 18));
    s += static_cast<char>(0x80 | ((z >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (z & 0x3F));
  }
  return s;
}

// Converts the whole text in a single call, so no block boundary falls inside it, and returns what
// the filter wrote into aus.
std::string Einmal(const Filter& filter, const std::string& text) {
  std::string aus;
  filter.Umwandeln(text, true, aus);
  return aus;
}

// Draws between 0 and 12 cut positions in [0, laenge] and sorts them. Duplicates and cuts at 0 or
// at the very end can occur, so the block helper also gets empty blocks.
std::vector<std::size_t> Schnitte(std::mt19937& zufall, std::size_t laenge) {
  std::vector<std::size_t> schnitte(std::uniform_int_distribution<std::size_t>(0, 12)(zufall));
  for (auto& s : schnitte) s = std::uniform_int_distribution<std::size_t>(0, laenge)(zufall);
  std::sort(schnitte.begin(), schnitte.end());
  return schnitte;
}

// --- The table ----------------------------------------------------------

TEST(AlleTabelle, EveryWindows1252CharacterBecomesItsReferenceAndBackInBothEncodings) {
  // A third argument of false means no sparing, so every '&' in the text must turn into "&amp;".
  const Filter hinCp(Liste::OhneKlammer, Kodierung::Cp1252, false, true);
  const Filter hinUtf(Liste::OhneKlammer, Kodierung::Utf8, false, true);
  const Filter rueckCp(Liste::Rueck, Kodierung::Cp1252, false, true);
  const Filter rueckUtf(Liste::Rueck, Kodierung::Utf8, false, true);
  const auto& tabelle = Tabelle();
  ASSERT_EQ(tabelle.size(), 128u);
  for (const Zeile& z : tabelle) {
    const std::string byte(1, static_cast<char>(z.byte));
    SCOPED_TRACE(z.referenz);
    // Checks the decoding and encoding helpers both ways against the table, including the five
    // undefined bytes, which map to themselves.
    EXPECT_EQ(AusWindows1252(z.byte), z.zeichen);
    EXPECT_EQ(InWindows1252(z.zeichen), z.byte);
    // The 'a' and 'b' around each character show that nothing next to a character or reference is
    // eaten or changed.
    EXPECT_EQ(Einmal(hinCp, "a" + byte + "b"), "a" + z.referenz + "b");
    EXPECT_EQ(Einmal(hinUtf, "a" + Utf8(z.zeichen) + "b"), "a" + z.referenz + "b");
    EXPECT_EQ(Einmal(rueckCp, "a" + z.referenz + "b"), "a" + byte + "b");
    EXPECT_EQ(Einmal(rueckUtf, "a" + z.referenz + "b"), "a" + Utf8(z.zeichen) + "b");
  }
}

TEST(AlleTabelle, TheListsAsciiCharactersAsTheListSays) {
  // Holds all five ASCII markup characters. '&' always becomes "&amp;", while '"', '<' and '>'
  // change only with MitKlammer, and '\'' never changes.
  const std::string text = "a&b\"c<d>e'f";
  for (const Kodierung k : {Kodierung::Cp1252, Kodierung::Utf8}) {
    EXPECT_EQ(Einmal(Filter(Liste::OhneKlammer, k, false, true), text), "a&amp;b\"c<d>e'f");
    EXPECT_EQ(Einmal(Filter(Liste::MitKlammer, k, false, true), text), "a&amp;b&quot;c&lt;d&gt;e'f");
    // With sparing on, "&amp;" and "&#228;" stay, but "&x" has no ';' and becomes "&amp;x". The
    // raw 0xE4 becomes "&auml;" in Windows-1252. In UTF-8 it is a lone byte, so it stays as it is.
    EXPECT_EQ(Einmal(Filter(Liste::OhneKlammer, k, true, true), "&amp; &x &#228; \xE4"),
              k == Kodierung::Cp1252 ? "&amp; &amp;x &#228; &auml;" : "&amp; &amp;x &#228; \xE4");
  }
}

TEST(AlleTabelle, CharactersOutsideWindows1252InUtf8) {
  const struct {
    const char* name;
    std::string utf8;
    std::string erwartet;
  } faelle[] = {
      {"a with macron", "\xC4\x81", "&#257;"},
      {"narrow no-break space", "\xE2\x80\xAF", "&#8239;"},
      {"alpha has a name", "\xCE\xB1", "&alpha;"},
      {"not equal has a name", "\xE2\x89\xA0", "&ne;"},
      {"the last name", "\xE2\x99\xA6", "&diams;"},
      {"behind the last name", "\xE2\x99\xA7", "&#9831;"},
      {"four bytes", "\xF0\x9F\x98\x80", "&#128512;"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", "&#1114111;"},
      {"a byte order mark inside the text", "a\xEF\xBB\xBF", "a&#65279;"},
      // A browser reads &#128; as the euro sign: U+0080 has no reference.
      {"control without reference", "\xC2\x80 \xC2\x9F", "\xC2\x80 \xC2\x9F"},
      {"control with reference", "\xC2\x81 \xC2\x9D", "&#129; &#157;"},
      {"lone lead byte", "\xC3(", "\xC3("},
      {"lone continuation byte", "\xA4", "\xA4"},
      {"overlong", "\xC0\xAE", "\xC0\xAE"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"cut off at the end", "a\xE2\x82", "a\xE2\x82"},
  };
  // MitKlammer makes no difference here because no case contains '"', '<' or '>'. Only the
  // handling of non-ASCII characters and invalid sequences shows; invalid sequences pass through
  // byte for byte.
  const Filter filter(Liste::MitKlammer, Kodierung::Utf8, false, true);
  for (const auto& fall : faelle) EXPECT_EQ(Einmal(filter, fall.utf8), fall.erwartet) << fall.name;
}

TEST(AlleTabelle, BackwardsEveryReferenceABrowserDecodesWhereTheEncodingHoldsIt) {
  // "&#" + 34 zeros + "228;" is kLaengsteReferenz bytes long.
  const std::string lang(34, '0');
  // Each case gives the expected result for the same input twice: as the Windows-1252 filter must
  // write it and as the UTF-8 filter must write it.
  const struct {
    const char* name;
    std::string text;
    std::string cp1252;
    std::string utf8;
  } faelle[] = {
      {"named", "&auml;&amp;&lt;&quot;", "\xE4&<\"", "\xC3\xA4&<\""},
      {"old name without ;", "&auml &AMP &lt", "\xE4 & <", "\xC3\xA4 & <"},
      {"old name in a word", "&notit; &Auml2;", "\xACit; \xC4" "2;", "\xC2\xACit; \xC3\x84" "2;"},
      {"longest name wins, whole or not at all", "&notin;", "&notin;", "\xE2\x88\x89"},
      {"two characters", "&fjlig; &acE;", "fj &acE;", "fj \xE2\x88\xBE\xCC\xB3"},
      {"not a name", "&foo; &; &", "&foo; &; &", "&foo; &; &"},
      {"decimal and hex", "&#228;&#xE4;&#XE4;&#228", "\xE4\xE4\xE4\xE4", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},
      {"no digits", "&#; &#x; &#xG; &#a;", "&#; &#x; &#xG; &#a;", "&#; &#x; &#xG; &#a;"},
      {"128..159 as Windows-1252", "&#128;&#x9F;&#150;", "\x80\x9F\x96",
       "\xE2\x82\xAC\xC5\xB8\xE2\x80\x93"},
      {"the undefined five", "&#129;&#141;&#143;&#144;&#157;", "\x81\x8D\x8F\x90\x9D",
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"zero, surrogate, too large", "&#0;&#xD800;&#1114112;&#99999999999999999999;",
       "&#0;&#xD800;&#1114112;&#99999999999999999999;",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"outside Windows-1252", "&#8239;&alpha;&#x1F600;", "&#8239;&alpha;&#x1F600;",
       "\xE2\x80\xAF\xCE\xB1\xF0\x9F\x98\x80"},
      {"ASCII and controls", "&#65;&#13;&#10;&#9;&#1;", "A\r\n\t\x01", "A\r\n\t\x01"},
      {"leading zeros up to the longest", "&#" + lang + "228;", "\xE4", "\xC3\xA4"},
      {"longer stays", "&#0" + lang + "228;", "&#0" + lang + "228;", "&#0" + lang + "228;"},
      {"one pass", "&amp;auml; &amp;#228;", "&auml; &#228;", "&auml; &#228;"},
  };
  // The sparing flag stays false for Rueck, as it does everywhere in this file.
  const Filter cp1252(Liste::Rueck, Kodierung::Cp1252, false, true);
  const Filter utf8(Liste::Rueck, Kodierung::Utf8, false, true);
  for (const auto& fall : faelle) {
    EXPECT_EQ(Einmal(cp1252, fall.text), fall.cp1252) << fall.name;
    EXPECT_EQ(Einmal(utf8, fall.text), fall.utf8) << fall.name;
  }
}

// --- Random texts ---------------------------------------------------------

// Pieces of random texts; the non-ASCII ones are code points, written in
// the encoding under test.
const std::vector<std::string>& AsciiStuecke() {
  // Covers the hard cases for the '&' scan: NUL, CRLF, half references ("&#", "&#x", "&&") and a
  // name without ';'. The last piece is 41 bytes, one more than the 40 of the longest reference,
  // so its ';' lies beyond what the sparing check looks at.
  static const std::vector<std::string> s = {
      "a", "Z", "x", "7", " ", "&", "\"", "<", ">", "'", ";", "#", "\r\n", std::string(1, '\0'),
      "&auml;", "&amp;", "&lt;", "&quot;", "&nbsp;", "&#228;", "&#xE4;", "&#128;", "&auml", "&notin;",
      "&acE;", "&#0;", "&#", "&#x", "&&", "&1;", "&" + std::string(39, 'a') + ";"};
  return s;
}

std::vector<char32_t> AndereZeichen() {
  // Boundary code points, picked to hit each case in HinErwartet. They include C1 controls with
  // and without a reference, the last two- and first three-byte values 0x7FF and 0x800, a
  // four-byte one, and U+10FFFF.
  return {0x0100, 0x0101, 0x03B1, 0x2260, 0x2666, 0x2667, 0x202F, 0xFEFF, 0xFFFD, 0x1F600,
          0x10FFFF, 0x0080, 0x0085, 0x009F, 0x0081, 0x07FF, 0x0800, 0xE000};
}

// A random text in Windows-1252 (every byte) or in UTF-8 (the table's
// characters and others, and now and then a byte that is not UTF-8).
std::string Zufall(std::mt19937& zufall, std::size_t hoechstens, Kodierung kodierung, bool kaputt) {
  std::string text;
  // The count is drawn in pieces, not bytes: up to hoechstens pieces of 1 to 41 bytes each.
  const std::size_t anzahl = std::uniform_int_distribution<std::size_t>(0, hoechstens)(zufall);
  const auto& tabelle = Tabelle();
  const auto andere = AndereZeichen();
  for (std::size_t i = 0; i < anzahl; ++i) {
    // Out of ten outcomes, 0 to 3 take an ASCII piece. In Windows-1252 the other six take a random
    // high byte. In UTF-8, 4 to 7 take a table character, 8 takes another code point, and 9 takes
    // a broken sequence only when kaputt is set.
    const unsigned art = std::uniform_int_distribution<unsigned>(0, 9)(zufall);
    if (art < 4) {
      text += AsciiStuecke()[std::uniform_int_distribution<std::size_t>(0, AsciiStuecke().size() - 1)(zufall)];
    } else if (kodierung == Kodierung::Cp1252) {
      text += static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(zufall));
    } else if (art < 8) {
      text += Utf8(tabelle[std::uniform_int_distribution<std::size_t>(0, 127)(zufall)].zeichen);
    } else if (art < 9 || !kaputt) {
      text += Utf8(andere[std::uniform_int_distribution<std::size_t>(0, andere.size() - 1)(zufall)]);
    } else {
      // These are a lone lead byte, a lone continuation byte, three- and four-byte sequences cut
      // short, an overlong form, a surrogate and 0xFF. Two neighbouring pieces can still join into
      // valid UTF-8, for example "\xC3" then "\xA4". The expectation holds anyway, because
      // HinErwartet decodes the finished text.
      const char* kaputte[] = {"\xC3", "\xA4", "\xE2\x82", "\xF0\x9F\x98", "\xC0\xAE", "\xED\xA0\x80", "\xFF"};
      text += kaputte[std::uniform_int_distribution<std::size_t>(0, 6)(zufall)];
    }
  }
  return text;
}

// The length of the UTF-8 sequence at text[i], decoded to `zeichen`, or 0
// where none begins: decoded by the bit patterns, then checked for the
// shortest form, surrogates and the last code point.
std::size_t Utf8Lesen(const std::string& text, std::size_t i, char32_t& zeichen) {
  const auto b = static_cast<unsigned char>(text[i]);
  // The lead byte decides the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. ASCII,
  // continuation bytes and 0xF8 to 0xFF give 0.
  const std::size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut off at the end of the text returns 0 before any byte past the end is read.
  if (n == 0 || i + n > text.size()) return 0;
  // 0x7F >> n keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4.
  zeichen = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto f = static_cast<unsigned char>(text[i + k]);
    if ((f & 0xC0) != 0x80) return 0;
    zeichen = zeichen << 6 | (f & 0x3F);
  }
  // Indexed by n, this gives the smallest code point that really needs n bytes. For "\xC0\xAE", n
  // = 2 and the value decodes to 0x2E, which is below 0x80, so the overlong form is rejected.
  const char32_t kleinstes[] = {0, 0, 0x80, 0x800, 0x10000};
  if (zeichen < kleinstes[n] || zeichen > 0x10FFFF || (zeichen >= 0xD800 && zeichen <= 0xDFFF)) return 0;
  return n;
}

// The rule applied one character at a time, from the table above and,
// outside Windows-1252, the HTML 4.01 names and decimal numbers.
std::string HinErwartet(const std::string& text, Liste liste, Kodierung kodierung, bool schonend) {
  // Anchored at the '&', so only a reference that starts exactly there counts. Every accepted form
  // needs its ';'.
  static const std::regex referenz("^&(?:[A-Za-z][A-Za-z0-9]*|#[0-9]+|#[xX][0-9A-Fa-f]+);");
  std::string referenzVon[256];
  std::vector<std::pair<char32_t, std::string>> nachZeichen;
  for (const Zeile& z : Tabelle()) {
    referenzVon[z.byte] = z.referenz;
    nachZeichen.emplace_back(z.zeichen, z.referenz);
  }
  std::string aus;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (c == '&') {
      // The search sees at most kLaengsteReferenz bytes from the '&'. A longer reference, or a ';'
      // past that window, does not match, and the '&' becomes "&amp;".
      const bool bleibt = schonend && std::regex_search(text.substr(i, kLaengsteReferenz), referenz);
      aus += bleibt ? "&" : "&amp;";
    } else if (liste == Liste::MitKlammer && (c == '"' || c == '<' || c == '>')) {
      aus += c == '"' ? "&quot;" : c == '<' ? "&lt;" : "&gt;";
    } else if (b < 0x80) {
      aus += c;
    } else if (kodierung == Kodierung::Cp1252) {
      // Every byte from 0x80 up has a table row, so this string is never empty here.
      aus += referenzVon[b];
    } else {
      char32_t zeichen = 0;
      const std::size_t n = Utf8Lesen(text, i, zeichen);
      // The invalid byte is copied alone and the scan moves on by one byte, so a valid sequence
      // right after it is still decoded.
      if (n == 0) {  // not UTF-8: stays
        aus += c;
        ++i;
        continue;
      }
      std::string ref;
      for (const auto& [z, r] : nachZeichen)
        if (z == zeichen) ref = r;
      // C1 code points that have no table row stay as raw bytes. For example, U+0080 stays
      // "\xC2\x80", while U+0081 has a row and becomes "&#129;".
      if (ref.empty() && (zeichen >= 0x80 && zeichen <= 0x9F)) {
        ref = text.substr(i, n);  // browsers read &#128;..&#159; as Windows-1252
      } else if (ref.empty()) {
        // Anything else gets its HTML 4.01 name if one exists, otherwise a decimal reference. For
        // example, U+03B1 becomes "&alpha;" and U+202F becomes "&#8239;".
        const std::string_view name = Html4Name(zeichen);
        ref = name.empty() ? "&#" + std::to_string(zeichen) + ";" : "&" + std::string(name) + ";";
      }
      aus += ref;
      i += n;
      continue;
    }
    ++i;
  }
  return aus;
}

// One parameter set for the random tests. Its name becomes the test's name and also what gtest
// prints for it.
struct Lauf {
  const char* name;
  Liste liste;
  Kodierung kodierung;
  bool schonend;
};

// Lets gtest print a Lauf by its name rather than dumping the struct's raw bytes.
void PrintTo(const Lauf& lauf, std::ostream* os) { *os << lauf.name; }

class AlleAufZufallstexten : public ::testing::TestWithParam<Lauf> {};

TEST_P(AlleAufZufallstexten, InAnyBlocksEqualsTheTableAppliedCharacterByCharacter) {
  const Lauf lauf = GetParam();
  const Filter filter(lauf.liste, lauf.kodierung, lauf.schonend, true);
  // A fixed seed makes a failing text reproducible.
  std::mt19937 zufall(21);
  for (int runde = 0; runde < 2000; ++runde) {
    // Long texts too, for the scan in windows of 64 bytes.
    const std::string text = Zufall(zufall, runde % 4 != 0 ? 60 : 2000, lauf.kodierung, true);
    // The block helper gets random cuts and must match the oracle, which works character by
    // character on the uncut text. ASSERT stops at the first mismatch and prints the text.
    ASSERT_EQ(InBloecken(filter, text, Schnitte(zufall, text.size())),
              HinErwartet(text, lauf.liste, lauf.kodierung, lauf.schonend))
        << text;
  }
}

// Without -s every '&' of the text becomes "&amp;", so that nothing of the
// text is taken for a reference on the way back.
TEST(AlleRundreise, ForwardThenBackwardGivesTheOriginalBytes) {
  // kaputt is true here too, so broken UTF-8 bytes must also survive the trip forward and back
  // unchanged.
  std::mt19937 zufall(1252);
  for (const Liste liste : {Liste::OhneKlammer, Liste::MitKlammer})
    for (const Kodierung kodierung : {Kodierung::Cp1252, Kodierung::Utf8}) {
      const Filter hin(liste, kodierung, false, true);
      const Filter rueck(Liste::Rueck, kodierung, false, true);
      for (int runde = 0; runde < 2000; ++runde) {
        const std::string text = Zufall(zufall, runde % 4 != 0 ? 60 : 2000, kodierung, true);
        // The forward and backward runs are each cut independently, so block boundaries land in
        // different places on the two legs.
        const std::string referenzen = InBloecken(hin, text, Schnitte(zufall, text.size()));
        ASSERT_EQ(InBloecken(rueck, referenzen, Schnitte(zufall, referenzen.size())), text) << referenzen;
      }
    }
}

TEST_P(AlleAufZufallstexten, EveryCutInsideAReferenceOrACharacterGivesTheSameResult) {
  const Lauf lauf = GetParam();
  // Packs a long numeric reference, legacy names, a two-character name, a four-byte character and,
  // in UTF-8, truncated sequences at the end.
  const std::string text =
      lauf.kodierung == Kodierung::Cp1252
          ? "&auml;\xE4\x80&#0000000000000000000000000000000000000228;&notin;&not&AMP&#x9F;\x81"
          : "&auml;\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80&#00000000000000000000000000000000000000228;"
            "&notin;&not&AMP&#x9F;\xE2\x82&acE;\xC3";
  for (const Liste liste : {lauf.liste, Liste::Rueck}) {
    // Sparing belongs only to the forward direction, just as the command line refuses -s together
    // with -r.
    const Filter filter(liste, lauf.kodierung, lauf.schonend && liste != Liste::Rueck, true);
    // An empty cut list converts the text as one block. That result is the reference the cut runs
    // are compared with.
    const std::string ganz = InBloecken(filter, text, {});
    // Each pair of cuts lies at most 9 bytes apart, including a == b and cuts at 0 or at the end.
    // This lets both cuts fall inside a single reference or character.
    for (std::size_t a = 0; a <= text.size(); ++a)
      for (std::size_t b = a; b <= std::min(text.size(), a + 9); ++b)
        ASSERT_EQ(InBloecken(filter, text, {a, b}), ganz) << "cut at " << a << " and " << b;
  }
}

// Six runs: each encoding with each list, plus a sparing run. The UTF-8 sparing run uses
// MitKlammer so that sparing and brackets are tested together.
INSTANTIATE_TEST_SUITE_P(
    , AlleAufZufallstexten,
    ::testing::Values(Lauf{"OhneKlammerCp1252", Liste::OhneKlammer, Kodierung::Cp1252, false},
                      Lauf{"MitKlammerCp1252", Liste::MitKlammer, Kodierung::Cp1252, false},
                      Lauf{"SchonendCp1252", Liste::OhneKlammer, Kodierung::Cp1252, true},
                      Lauf{"OhneKlammerUtf8", Liste::OhneKlammer, Kodierung::Utf8, false},
                      Lauf{"MitKlammerUtf8", Liste::MitKlammer, Kodierung::Utf8, false},
                      Lauf{"SchonendUtf8", Liste::MitKlammer, Kodierung::Utf8, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- On a page ------------------------------------------------------------

// A run of a page, with verbatim bytes in front that the converter must
// not take for part of the run.
std::string AufSeite(Liste liste, Kodierung kodierung, Umgebung umgebung, const std::string& text,
                     const std::string& davor = "") {
  // These bytes are written into aus before the call, and substr strips them off again afterwards.
  // The open "&x" in them must not merge with the converted text.
  const std::string vorn = "<p title=&x>";
  std::string aus = vorn;
  // davor is the text of the preceding piece; the cases about a reference or word open before the
  // piece depend on it.
  Alle(liste, kodierung, false).Umwandeln(text, umgebung, aus, davor);
  return aus.substr(vorn.size());
}

TEST(AlleAufSeiten, NoDecodedCharacterChangesWhatTheBrowserBuilds) {
  const struct {
    const char* name;
    Umgebung umgebung;
    std::string text;
    std::string erwartet;
    std::string davor;
  } faelle[] = {
      {"characters", Umgebung::Text, "&auml;&eacute;&#8364;&quot;&#39;", "\xE4\xE9\x80\"'"},
      {"markup stays", Umgebung::Text, "&amp;&lt;&gt;&#38;&#60;&AMP", "&amp;&lt;&gt;&#38;&#60;&AMP"},
      {"CR, LF, NUL stay", Umgebung::Text, "&#13;&#10;&#0;", "&#13;&#10;&#0;"},
      {"controls and noncharacters stay", Umgebung::Text, "&#1;&#x7F;&#129;&#xFDD0;&#xFFFF;&#9;&#12;",
       "&#1;&#x7F;&#129;&#xFDD0;&#xFFFF;\t\f"},
      {"no tag after a raw <", Umgebung::Text, "a<&#98; a<&#47;b a<&#33; a<&#32;", "a<&#98; a<&#47;b a<&#33; a< "},
      {"no end tag after a raw </", Umgebung::Text, "</&#116;", "</&#116;"},
      {"nothing that joins an open reference", Umgebung::Text, "&x&#97; &amp&#59; &&#35;48; x&#97;",
       "&x&#97; &amp&#59; &&#35;48; xa"},
      {"a reference open in the piece before", Umgebung::Text, "&#99;", "&#99;", "&ab"},
      {"a word in the piece before", Umgebung::Text, "&#99;", "c", "ab"},
      {"old names in text", Umgebung::Text, "&auml=1 &aumlx", "\xE4=1 \xE4x"},
      {"old names in a value", Umgebung::WertDoppelt, "&auml=1 &aumlx &auml &auml&#61;",
       "&auml=1 &aumlx \xE4 \xE4="},
      {"double quotes", Umgebung::WertDoppelt, "&quot;&#39;&lt;", "&quot;'&lt;"},
      {"single quotes", Umgebung::WertEinfach, "&quot;&#39;", "\"&#39;"},
      {"unquoted", Umgebung::WertOhne, "&quot;a&#39;&#32;&#9;&#61;&#96;&gt;&auml;",
       "&quot;a&#39;&#32;&#9;&#61;&#96;&gt;\xE4"},
  };
  // Every case runs backwards in Windows-1252. Cases with four fields leave davor empty.
  for (const auto& fall : faelle)
    EXPECT_EQ(AufSeite(Liste::Rueck, Kodierung::Cp1252, fall.umgebung, fall.text, fall.davor), fall.erwartet)
        << fall.name;
}

TEST(AlleAufSeiten, ForwardKeepsEveryAmpersandABrowserDecodesAndMarkupCharactersInValues) {
  const struct {
    const char* name;
    Umgebung umgebung;
    std::string text;
    std::string erwartet;
  } faelle[] = {
      {"text", Umgebung::Text, "a<b & &amp; &x &#1 &#x; \xE4\x80", "a&lt;b &amp; &amp; &amp;x &#1 &amp;#x; &auml;&euro;"},
      {"old name in text", Umgebung::Text, "&auml=1", "&auml=1"},
      {"double-quoted value", Umgebung::WertDoppelt, "<>'&auml=1&auml;&auml\xE4", "<>'&amp;auml=1&auml;&auml&auml;"},
      {"unquoted value", Umgebung::WertOhne, "a&b\xE9", "a&amp;b&eacute;"},
  };
  // Forward with MitKlammer in Windows-1252, with no preceding piece.
  for (const auto& fall : faelle)
    EXPECT_EQ(AufSeite(Liste::MitKlammer, Kodierung::Cp1252, fall.umgebung, fall.text), fall.erwartet)
        << fall.name;
}

// --- Streams --------------------------------------------------------------

std::string Strom(const std::string& text, const StromEinstellung& einstellung,
                  StromErgebnis* ergebnis = nullptr) {
  // Puts the text in a file and streams from its descriptor. Each output block is appended to aus,
  // and the result struct is handed back only when asked for.
  Datei datei(text);
  std::string aus;
  const StromErgebnis e = Stroemen(datei.fd(), einstellung, [&](std::string_view b) { aus += b; });
  if (ergebnis) *ergebnis = e;
  return aus;
}

TEST(AlleStrom, SeveralThreadsGiveWhatOneReaderGivesAndTheByteOrderMarkStays) {
  std::mt19937 zufall(22);
  for (const Kodierung kodierung : {Kodierung::Cp1252, Kodierung::Utf8}) {
    std::string text;
    while (text.size() < 30000) text += Zufall(zufall, 50, kodierung, false);
    if (kodierung == Kodierung::Utf8) text = "\xEF\xBB\xBF" + text;
    for (const Liste liste : {Liste::OhneKlammer, Liste::Rueck}) {
      StromEinstellung e;
      e.liste = liste;
      e.alle = true;
      // The run with the default piece size and thread count is the reference. The runs below use
      // pieces of 41 bytes, so that references and characters are cut.
      const std::string einer = Strom(text, e);
      e.stueck = 41;
      for (const unsigned faeden : {1u, 3u}) {
        e.faeden = faeden;
        StromErgebnis ergebnis;
        // EXPECT_TRUE on == keeps gtest from printing both 30000-byte strings when they differ.
        EXPECT_TRUE(Strom(text, e, &ergebnis) == einer) << faeden << " threads";
        EXPECT_EQ(ergebnis.kodierung, kodierung);
        EXPECT_EQ(ergebnis.gelesen, text.size());
        EXPECT_EQ(ergebnis.geschrieben, einer.size());
      }
      // Only the UTF-8 text has a byte order mark, and it must stay at the head of the output.
      if (kodierung == Kodierung::Utf8) EXPECT_EQ(einer.substr(0, 3), "\xEF\xBB\xBF");
    }
  }
}

TEST(AlleStrom, AChangeOfTheSameLengthIsAChange) {
  // Backwards in UTF-8, "&acE;" is five bytes and so are its characters.
  StromEinstellung e;
  e.liste = Liste::Rueck;
  e.kodierung = Kodierung::Utf8;
  e.alle = true;
  e.stueck = 41;
  for (const unsigned faeden : {1u, 2u}) {
    e.faeden = faeden;
    StromErgebnis ergebnis;
    // The 500 'a' put the reference well past the first 41-byte piece. Input and output are the
    // same length, so only a real comparison of the bytes, not the sizes, can report the change.
    const std::string text = std::string(500, 'a') + "&acE;" + std::string(500, 'b');
    EXPECT_EQ(Strom(text, e, &ergebnis), std::string(500, 'a') + "\xE2\x88\xBE\xCC\xB3" + std::string(500, 'b'));
    EXPECT_TRUE(ergebnis.Geaendert()) << faeden << " threads";
    // 'Z' is not a hex digit, so "&#xZ;" stays as it is. The output equals the input, and
    // Geaendert must report false.
    Strom(std::string(1000, 'a') + "&#xZ;", e, &ergebnis);
    EXPECT_FALSE(ergebnis.Geaendert()) << faeden << " threads";
  }
}

}  // namespace
}  // namespace umlautix::cli
