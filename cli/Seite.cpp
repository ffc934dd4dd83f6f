#include "Seite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "Alle.h"
#include "Entitaeten.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace umlautix::cli {

// The states of the HTML standard's tokenizer that decide where text and
// attribute values begin and end. Where the standard keeps a temporary
// buffer to find an end tag or "script" after "<", the scanner looks
// ahead instead, and holds the "<" back when the block ends too early.
enum class Seite::Zustand : std::uint8_t {
  Daten,
  RcDaten,
  RohText,
  Skript,
  SkriptMaskiert,
  SkriptMaskiertStrich,
  SkriptMaskiertStrichStrich,
  SkriptDoppelt,
  SkriptDoppeltStrich,
  SkriptDoppeltStrichStrich,
  Klartext,
  TagName,
  VorAttributName,
  AttributName,
  NachAttributName,
  VorAttributWert,
  WertDoppelt,
  WertEinfach,
  WertOhne,
  NachAttributWert,
  SelbstSchliessend,
  KommentarStart,
  KommentarStartStrich,
  Kommentar,
  KommentarEndeStrich,
  KommentarEnde,
  KommentarEndeAusruf,
  FalscherKommentar,
  Doctype,
  Cdata,
  CdataKlammer,
  CdataEnde,
};

namespace {

using Z = Seite::Zustand;

bool IstBuchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IstZiffer(char c) { return c >= '0' && c <= '9'; }
bool IstAlnum(char c) { return IstBuchstabe(c) || IstZiffer(c); }
int HexWert(char c) {
  return IstZiffer(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
char Klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The input stream turns CR into LF before the tokenizer sees it.
// What ends a name in a tag, looked up at every byte of one.
enum : std::uint8_t { kLeer = 1, kTrenner = 2, kGleich = 4 };
constexpr std::array<std::uint8_t, 256> kEnden = [] {
  std::array<std::uint8_t, 256> t{};
  for (const char c : {' ', '\t', '\n', '\f', '\r'}) t[static_cast<unsigned char>(c)] = kLeer | kTrenner;
  t['/'] = t['>'] = kTrenner;
  t['='] = kGleich;
  return t;
}();
bool IstLeer(char c) { return kEnden[static_cast<unsigned char>(c)] & kLeer; }
bool IstTrenner(char c) { return kEnden[static_cast<unsigned char>(c)] & kTrenner; }

// Where the first `zeichen` in b[von...] stands, or b.size(). Most runs of
// a page are shorter than the call to memchr and its set-up: 16 bytes at a
// time inline, and the rest as the last 16 of the block.
std::size_t Suchen(std::string_view b, std::size_t von, char zeichen) {
  const std::size_t n = b.size();
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i z = _mm_set1_epi8(zeichen);
    auto treffer = [&](std::size_t bei) {
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + bei)), z)));
    };
    for (; von + 16 <= n; von += 16)
      if (const unsigned t = treffer(von)) return von + static_cast<std::size_t>(__builtin_ctz(t));
    if (von == n) return n;
    // The bytes before von in the last 16 were looked at already.
    const unsigned t = treffer(n - 16) >> (16 - (n - von));
    return t != 0 ? von + static_cast<std::size_t>(__builtin_ctz(t)) : n;
  }
#endif
  for (; von < n; ++von)
    if (b[von] == zeichen) break;
  return von;
}

bool Einer(std::string_view name, std::initializer_list<std::string_view> namen) {
  return std::find(namen.begin(), namen.end(), name) != namen.end();
}

enum class Vergleich { Ja, Nein, Offen };

// Whether b[i...] begins with `muster` (lower case; letters in b of either
// case when `ohneFall`); Offen when the block ends first and more follows.
Vergleich Beginnt(std::string_view b, std::size_t i, std::string_view muster, bool ohneFall,
                  bool letzter) {
  for (std::size_t k = 0; k < muster.size(); ++k) {
    if (i + k >= b.size()) return letzter ? Vergleich::Nein : Vergleich::Offen;
    const char c = ohneFall ? Klein(b[i + k]) : b[i + k];
    if (c != muster[k]) return Vergleich::Nein;
  }
  return Vergleich::Ja;
}

// `name` in any case at b[i], followed by white space, "/" or ">".
Vergleich NameMitTrenner(std::string_view b, std::size_t i, std::string_view name, bool letzter) {
  const Vergleich v = Beginnt(b, i, name, true, letzter);
  if (v != Vergleich::Ja) return v;
  const std::size_t k = i + name.size();
  if (k >= b.size()) return letzter ? Vergleich::Nein : Vergleich::Offen;
  return IstTrenner(b[k]) ? Vergleich::Ja : Vergleich::Nein;
}

// "</" and the end tag that closes the element, at b[i] == '<'.
Vergleich EndTag(std::string_view b, std::size_t i, std::string_view name, bool letzter) {
  const Vergleich v = Beginnt(b, i + 1, "/", false, letzter);
  return v == Vergleich::Ja ? NameMitTrenner(b, i + 2, name, letzter) : v;
}

// What the tree builder makes of an HTML element, as far as the scanner
// needs it.
enum Eigenschaft : std::uint32_t {
  kAusbruch = 1 << 0,     // its start tag ends SVG or MathML content
  kKeinInhalt = 1 << 1,   // it is never open for other elements: void, or raw text
  kBlock = 1 << 2,        // special, and its end tag looks for it in scope
  kFormat = 1 << 3,       // not special, and its end tag looks for it in scope
  kGrenze = 1 << 4,       // the search in scope stops at it
  kBesonders = 1 << 5,    // the other special ones: any other end tag stops at it
  kRoh = 1 << 6,
  kRc = 1 << 7,
  kSkript = 1 << 8,
  kKlartext = 1 << 9,
  // Names the scanner asks for one by one.
  kSvg = 1 << 10,
  kMath = 1 << 11,
  kGeruest = 1 << 12,  // html, head, body: their end tags close nothing early
  kFont = 1 << 13,
  kPoderBr = 1 << 14,  // their end tags leave SVG and MathML as well
  kTabellenteil = 1 << 15,  // outside a table the tree builder drops it
  kKeinFrameset = 1 << 16,  // its start tag rules out a frameset
  kKopf = 1 << 17,          // its start tag leaves the body unmade
};

struct Eintrag {
  std::string_view name;
  std::uint32_t eigenschaften;
};

constexpr Eintrag kElemente[] = {
    {"a", kFormat},
    {"address", kBlock},
    {"applet", kFormat | kGrenze | kKeinFrameset},
    {"area", kKeinInhalt | kBesonders | kKeinFrameset},
    {"article", kBlock},
    {"aside", kBlock},
    {"b", kAusbruch | kFormat},
    {"base", kKeinInhalt | kBesonders | kKopf},
    {"basefont", kKeinInhalt | kBesonders | kKopf},
    {"bgsound", kKeinInhalt | kBesonders | kKopf},
    {"big", kAusbruch | kFormat},
    {"blockquote", kAusbruch | kBlock},
    {"body", kAusbruch | kKeinInhalt | kBesonders | kGeruest},
    {"br", kAusbruch | kKeinInhalt | kBesonders | kPoderBr | kKeinFrameset},
    {"button", kBlock | kKeinFrameset},
    {"caption", kGrenze | kTabellenteil},
    {"center", kAusbruch | kBlock},
    {"code", kAusbruch | kFormat},
    {"col", kKeinInhalt | kBesonders},
    {"colgroup", kBesonders | kTabellenteil},
    {"dd", kAusbruch | kBlock | kKeinFrameset},
    {"details", kBlock},
    {"dialog", kBlock},
    {"dir", kBlock},
    {"div", kAusbruch | kBlock},
    {"dl", kAusbruch | kBlock},
    {"dt", kAusbruch | kBlock | kKeinFrameset},
    {"em", kAusbruch | kFormat},
    {"embed", kAusbruch | kKeinInhalt | kBesonders | kKeinFrameset},
    {"fieldset", kBlock},
    {"figcaption", kBlock},
    {"figure", kBlock},
    {"font", kFormat | kFont},
    {"footer", kBlock},
    {"form", kBlock},
    {"frame", kKeinInhalt | kBesonders},
    // Opened only in place of the body, after which the stack matters no
    // more (SeltenerTag); otherwise the tree builder ignores it.
    {"frameset", kKeinInhalt | kBesonders},
    {"h1", kAusbruch | kBlock},
    {"h2", kAusbruch | kBlock},
    {"h3", kAusbruch | kBlock},
    {"h4", kAusbruch | kBlock},
    {"h5", kAusbruch | kBlock},
    {"h6", kAusbruch | kBlock},
    {"head", kAusbruch | kKeinInhalt | kBesonders | kGeruest | kKopf},
    {"header", kBlock},
    {"hgroup", kBlock},
    {"hr", kAusbruch | kKeinInhalt | kBesonders | kKeinFrameset},
    {"html", kKeinInhalt | kGrenze | kGeruest | kKopf},
    {"i", kAusbruch | kFormat},
    {"iframe", kKeinInhalt | kBesonders | kRoh | kKeinFrameset},
    {"image", kKeinInhalt | kBesonders | kKeinFrameset},  // read as img
    {"img", kAusbruch | kKeinInhalt | kBesonders | kKeinFrameset},
    {"input", kKeinInhalt | kBesonders},
    {"keygen", kKeinInhalt | kBesonders | kKeinFrameset},
    {"li", kAusbruch | kBlock | kKeinFrameset},
    {"link", kKeinInhalt | kBesonders | kKopf},
    {"listing", kAusbruch | kBlock | kKeinFrameset},
    {"main", kBlock},
    {"marquee", kFormat | kGrenze | kKeinFrameset},
    {"math", kMath},
    {"menu", kAusbruch | kBlock},
    {"meta", kAusbruch | kKeinInhalt | kBesonders | kKopf},
    {"nav", kBlock},
    {"nobr", kAusbruch | kFormat},
    {"noembed", kKeinInhalt | kBesonders | kRoh},
    {"noframes", kKeinInhalt | kBesonders | kRoh | kKopf},
    {"noscript", kKeinInhalt | kBesonders | kRoh | kKopf},
    {"object", kFormat | kGrenze | kKeinFrameset},
    {"ol", kAusbruch | kBlock},
    {"p", kAusbruch | kBlock | kPoderBr},
    {"param", kKeinInhalt | kBesonders},
    {"plaintext", kKeinInhalt | kBesonders | kKlartext},
    {"pre", kAusbruch | kBlock | kKeinFrameset},
    {"ruby", kAusbruch},
    {"s", kAusbruch | kFormat},
    {"script", kKeinInhalt | kBesonders | kSkript | kKopf},
    {"search", kBlock},
    {"section", kBlock},
    {"select", kBesonders | kKeinFrameset},
    {"small", kAusbruch | kFormat},
    {"source", kKeinInhalt | kBesonders},
    {"span", kAusbruch},
    {"strike", kAusbruch | kFormat},
    {"strong", kAusbruch | kFormat},
    {"style", kKeinInhalt | kBesonders | kRoh | kKopf},
    {"sub", kAusbruch},
    {"summary", kBlock},
    {"sup", kAusbruch},
    {"svg", kSvg},
    {"table", kAusbruch | kGrenze | kKeinFrameset},
    {"tbody", kBesonders | kTabellenteil},
    {"td", kGrenze | kTabellenteil},
    {"template", kGrenze | kKopf},
    {"textarea", kKeinInhalt | kBesonders | kRc | kKeinFrameset},
    {"tfoot", kBesonders | kTabellenteil},
    {"th", kGrenze | kTabellenteil},
    {"thead", kBesonders | kTabellenteil},
    {"title", kKeinInhalt | kBesonders | kRc | kKopf},
    {"tr", kBesonders | kTabellenteil},
    {"track", kKeinInhalt | kBesonders},
    {"tt", kAusbruch | kFormat},
    {"u", kAusbruch | kFormat},
    {"ul", kAusbruch | kBlock},
    {"var", kAusbruch},
    {"wbr", kKeinInhalt | kBesonders | kKeinFrameset},
    {"xmp", kKeinInhalt | kBesonders | kRoh | kKeinFrameset},
};

std::uint64_t Wort(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Two names of kLaenge bytes, zero after their ends, in whole words.
bool GleicheBytes(const char* a, const char* b) {
  std::uint64_t unterschied = 0;
  for (std::size_t k = 0; k < 32; k += 8) unterschied |= Wort(a + k) ^ Wort(b + k);
  return unterschied == 0;
}

// Looked up for every tag: a small open hash table instead of a search,
// its names padded with zeros as the scanner's are.
class Elementtabelle {
 public:
  Elementtabelle() {
    for (const Eintrag& e : kElemente) {
      char name[kName] = {};
      std::memcpy(name, e.name.data(), e.name.size());
      std::size_t platz = Streuwert(name, e.name.size());
      while (plaetze_[platz].laenge != 0) platz = (platz + 1) % kPlaetze;
      std::memcpy(plaetze_[platz].name, name, kName);
      plaetze_[platz].laenge = static_cast<std::uint32_t>(e.name.size());
      plaetze_[platz].eigenschaften = e.eigenschaften;
    }
  }
  // `name` is followed by zeros up to 32 bytes.
  std::uint32_t Eigenschaften(std::string_view name) const {
    if (name.empty() || name.size() > kName) return 0;
    const char* const p = name.data();
    for (std::size_t platz = Streuwert(p, name.size()); plaetze_[platz].laenge != 0; platz = (platz + 1) % kPlaetze) {
      const Platz& q = plaetze_[platz];
      if (q.laenge == name.size() && ((Wort(q.name) ^ Wort(p)) | (Wort(q.name + 8) ^ Wort(p + 8))) == 0)
        return q.eigenschaften;
    }
    return 0;
  }

 private:
  // No element that matters here has a longer name.
  static constexpr std::size_t kName = 16;
  static constexpr std::size_t kPlaetze = 512;
  // Of the first eight bytes and the length: the names differ there.
  static std::size_t Streuwert(const char* name, std::size_t laenge) {
    return static_cast<std::size_t>(((Wort(name) + laenge) * 0x9E3779B97F4A7C15u) >> 55);
  }
  static_assert(kPlaetze == std::size_t{1} << (64 - 55), "Streuwert gives a place in the table");
  struct Platz {
    char name[kName];
    std::uint32_t laenge;
    std::uint32_t eigenschaften;
  };
  Platz plaetze_[kPlaetze] = {};
};

const Elementtabelle kTabelle;

std::uint32_t EigenschaftenVon(std::string_view name) { return kTabelle.Eigenschaften(name); }

// A stack that misses an implied end tag now and then grows on pages that
// never close their paragraphs; what is that deep is long closed.
constexpr std::size_t kTiefe = 1024;

}  // namespace

SeiteZuTief::SeiteZuTief()
    : std::runtime_error("Die Seite ist zu tief verschachtelt: mehr als " + std::to_string(kFremdeTiefe) +
                         " Elemente stehen in SVG oder MathML ineinander offen. Sie bleibt, wie sie ist") {}

Seite::Seite(Umsetzer& umsetzer) : umsetzer_(&umsetzer), zustand_(Z::Daten), kuerzenBei_(kTiefe) {
  gewacht_ = true;
  for (std::size_t a = 0; a < std::size(pruefungen_); ++a) {
    Wache wache;
    gewacht_ = gewacht_ && umsetzer_->Wachen(static_cast<Art>(a), wache) && wache.anzahl <= 4;
    if (!gewacht_) return;
    Pruefung& p = pruefungen_[a];
    std::memset(p.hoch, wache.hoch ? 0x80 : 0, sizeof p.hoch);
    // A slot not used repeats one that is, or 0x80 when there is none: a
    // needless look at a rare byte, never a missed one.
    for (std::size_t z = 0; z < 4; ++z) {
      const char c = wache.anzahl == 0 ? '\x80' : wache.zeichen[std::min<std::size_t>(z, wache.anzahl - 1u)];
      std::memset(p.zeichen[z], c, sizeof p.zeichen[z]);
    }
    p.anzahl = wache.anzahl;
  }
}

const Seite::Pruefung Seite::kHoch = [] {
  Pruefung p{};
  std::memset(p.hoch, 0x80, sizeof p.hoch);
  std::memset(p.zeichen, 0x80, sizeof p.zeichen);
  return p;
}();

// Inline in Umwandeln's loop: most runs are shorter than a call costs.
__attribute__((always_inline)) inline bool Seite::Sauber(std::string_view block, std::size_t von,
                                                         std::size_t bis, const Pruefung& p) {
#if defined(__SSE2__)
  const std::size_t laenge = bis - von;
  auto treffer = [&p](const char* q) {
    auto laden = [](const void* r) { return _mm_loadu_si128(static_cast<const __m128i*>(r)); };
    const __m128i v = laden(q);
    __m128i t = _mm_or_si128(_mm_and_si128(v, laden(p.hoch)), _mm_cmpeq_epi8(v, laden(p.zeichen[0])));
    // Most runs are looked at for one byte besides those from 0x80 on.
    if (p.anzahl > 1)
      for (std::size_t z = 1; z < 4; ++z) t = _mm_or_si128(t, _mm_cmpeq_epi8(v, laden(p.zeichen[z])));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(t));
  };
  const char* const b = block.data();
  if (laenge >= 16) {
    for (std::size_t k = von; k + 16 < bis; k += 16)
      if (treffer(b + k) != 0) return false;
    return treffer(b + bis - 16) == 0;
  }
  // A short run is read with the bytes beside it in the block, which do
  // not count.
  if (von + 16 <= block.size()) return (treffer(b + von) & ((1u << laenge) - 1u)) == 0;
  if (bis >= 16) return (treffer(b + bis - 16) >> (16 - laenge)) == 0;
#endif
  for (std::size_t k = von; k < bis; ++k) {
    const auto c = static_cast<unsigned char>(block[k]);
    if (c & p.hoch[0]) return false;
    for (std::size_t z = 0; z < p.anzahl; ++z)
      if (c == p.zeichen[z][0]) return false;
  }
  return true;
}

// Out of the scanner's loop: once a page has such a byte, it is never
// called again.
__attribute__((noinline)) void Seite::WortlautPruefen(std::string_view block, std::size_t von, std::size_t bis) {
  wortlautNichtAscii_ = !Sauber(block, von, bis, kHoch);
}

void Seite::Name::Anhaengen(const char* von, std::size_t anzahl) {
  anzahl = std::min(anzahl, kLaenge - laenge_);
  char* nach = daten_ + laenge_;
  // ASCII letters to lower case.
  for (std::size_t k = 0; k < anzahl; ++k) {
    const auto c = static_cast<unsigned char>(von[k]);
    nach[k] = static_cast<char>(static_cast<unsigned>(c - 'A') < 26u ? c | 0x20 : c);
  }
  laenge_ = static_cast<std::uint8_t>(laenge_ + anzahl);
}

bool Seite::Name::operator==(const Name& anderer) const {
  static_assert(kLaenge == 32, "GleicheBytes compares 32 bytes");
  if (laenge_ != anderer.laenge_) return false;
  // Most names fit in one word.
  return laenge_ <= 8 ? Wort(daten_) == Wort(anderer.daten_) : GleicheBytes(daten_, anderer.daten_);
}

void Seite::Wertleser::Leeren() {
  offen_.clear();
  wert_.clear();
}

void Seite::Wertleser::Anhaengen(std::string_view bytes) {
  wert_.append(bytes.substr(0, kLaenge - std::min(kLaenge, wert_.size())));
}

bool Seite::Wertleser::Ist(std::string_view name) const {
  if (wert_.size() != name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k)
    if (Klein(wert_[k]) != name[k]) return false;
  return true;
}

namespace {

// A character as a browser makes it of a numeric reference, in UTF-8.
std::string ZeichenVonZahl(std::uint32_t zahl) {
  char32_t z = zahl;
  if (z == 0 || z > 0x10FFFF || (z >= 0xD800 && z <= 0xDFFF)) z = 0xFFFD;
  if (z >= 0x80 && z <= 0x9F) z = AusWindows1252(static_cast<unsigned char>(z));
  std::string aus;
  if (z < 0x80) {
    aus += static_cast<char>(z);
  } else if (z < 0x800) {
    aus += static_cast<char>(0xC0 | (z >> 6));
    aus += static_cast<char>(0x80 | (z & 0x3F));
  } else if (z < 0x10000) {
    aus += static_cast<char>(0xE0 | (z >> 12));
    aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (z & 0x3F));
  } else {
    aus += static_cast<char>(0xF0 | (z >> 18));
    aus += static_cast<char>(0x80 | ((z >> 12) & 0x3F));
    aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (z & 0x3F));
  }
  return aus;
}

// Eight significant digits make a number too large for a character in
// either base.
constexpr std::size_t kZiffern = 8;

}  // namespace

// `c` is a byte of the value, or kEnde where the value ends.
void Seite::Wertleser::Zeichen(int c) {
  if (offen_.empty()) {
    if (c == '&')
      offen_ = "&";
    else if (c != kEnde && wert_.size() < kLaenge)
      wert_ += static_cast<char>(c);
    return;
  }
  if (offen_ == "&" && c == '#') {
    offen_ += '#';
    return;
  }
  if (offen_.size() > 1 && offen_[1] == '#') {
    const bool hex = offen_.size() > 2 && (offen_[2] == 'x' || offen_[2] == 'X');
    if (offen_.size() == 2 && (c == 'x' || c == 'X')) {
      offen_ += static_cast<char>(c);
      return;
    }
    const std::size_t ab = hex ? 3 : 2;
    const char ch = static_cast<char>(c);
    if (c != kEnde && (hex ? HexWert(ch) >= 0 : IstZiffer(ch))) {
      if (offen_.size() == ab + 1 && offen_[ab] == '0')
        offen_.back() = ch;  // a leading zero counts for nothing
      else if (offen_.size() < ab + kZiffern)
        offen_ += ch;
      return;
    }
    if (offen_.size() == ab) {
      // "&#" or "&#x" without a digit stands for itself.
      Anhaengen(offen_);
      offen_.clear();
      Zeichen(c);
      return;
    }
    std::uint32_t zahl = 0;
    for (std::size_t k = ab; k < offen_.size(); ++k)
      zahl = zahl * (hex ? 16 : 10) + static_cast<std::uint32_t>(HexWert(offen_[k]));
    if (offen_.size() == ab + kZiffern) zahl = 0x110000;
    Anhaengen(ZeichenVonZahl(zahl));
    offen_.clear();
    if (c != ';') Zeichen(c);
    return;
  }
  // A name: up to one letter or digit more than the longest.
  if (c != kEnde && IstAlnum(static_cast<char>(c)) && offen_.size() < 34) {
    offen_ += static_cast<char>(c);
    return;
  }
  const std::string lauf = offen_.substr(1);
  const std::string text = c == kEnde ? lauf : lauf + static_cast<char>(c);
  offen_.clear();
  const Entitaet* treffer = nullptr;
  const std::size_t laenge = lauf.empty() ? 0 : BenannteReferenz(text, &treffer);
  // In a value, an old name without ";" stays before "=" or a letter or
  // digit.
  if (laenge == 0 || (text[laenge - 1] != ';' && laenge < text.size() &&
                      (text[laenge] == '=' || IstAlnum(text[laenge])))) {
    Anhaengen("&");
    Anhaengen(lauf);
    Zeichen(c);
    return;
  }
  Anhaengen(treffer->utf8);
  if (laenge <= lauf.size()) {
    Anhaengen(std::string_view(lauf).substr(laenge));
    Zeichen(c);
  }
}

void Seite::Wertleser::Ende() { Zeichen(kEnde); }

bool Seite::FremderInhalt() const { return !offen_.empty() && offen_.back().raum != Raum::Html; }

bool Seite::HtmlHier() const {
  if (!FremderInhalt()) return true;
  const Element& oben = offen_.back();
  if (!oben.integration) return false;
  return oben.raum == Raum::Svg || oben.name == "annotation-xml" ||
         (tagName_ != "mglyph" && tagName_ != "malignmark");
}

bool Seite::TabelleOffen() {
  for (std::size_t k = offen_.size(); k-- > 0;)
    if (offen_[k].raum == Raum::Html && offen_[k].name == "table") return true;
  // One may be open below where this scanner began.
  untenGesucht_ = true;
  return false;
}

void Seite::Protokollieren(bool nichtAscii) {
  std::vector<Element> offen = std::move(offen_);
  std::vector<Ereignis> ereignisse = std::move(ereignisse_);
  *this = Seite(*umsetzer_);
  offen_ = std::move(offen);
  offen_.clear();
  ereignisse_ = std::move(ereignisse);
  ereignisse_.clear();
  protokoll_ = true;
  wortlautNichtAscii_ = nichtAscii;
  // Pieces are taken over only where no frameset may come.
  koerper_ = true;
  framesetOk_ = false;
  Rahmen();
}

void Seite::Beobachten(Kopfbeobachter* beobachter) {
  beobachter_ = beobachter;
  Rahmen();
}

bool Seite::Neutral() const {
  if (zustand_ != Z::Daten || frameset_ || textSehen_) return false;
  for (const Element& e : offen_)
    if (e.raum != Raum::Html) return false;
  return true;
}

void Seite::Fortsetzen(const Seite& stueck) {
  // Where the piece only closed what it opened itself, its stack goes on
  // top of this one; otherwise its tags are followed again here.
  if (!stueck.untenGesucht_ && offen_.size() + stueck.hoechsterStapel_ < kTiefe) {
    offen_.insert(offen_.end(), stueck.offen_.begin(), stueck.offen_.end());
  } else {
    for (const Ereignis& e : stueck.ereignisse_) {
      tagName_ = e.name;
      endTag_ = e.endTag;
      rohEnde_ = e.rohEnde;
      selbstSchliessend_ = e.selbstSchliessend;
      fontAttribut_ = e.fontAttribut;
      kodierungHtml_ = e.kodierungHtml;
      TagFertig();
    }
  }
  zustand_ = stueck.zustand_;
  laufAnfang_ = stueck.laufAnfang_;
  endTag_ = stueck.endTag_;
  rohEnde_ = stueck.rohEnde_;
  selbstSchliessend_ = stueck.selbstSchliessend_;
  fontAttribut_ = stueck.fontAttribut_;
  kodierungHtml_ = stueck.kodierungHtml_;
  typVersteckt_ = stueck.typVersteckt_;
  attributeMerken_ = stueck.attributeMerken_;
  wortlautNichtAscii_ = wortlautNichtAscii_ || stueck.wortlautNichtAscii_;
  ziel_ = stueck.ziel_;
  gesehen_ = stueck.gesehen_;
  tagName_ = stueck.tagName_;
  attributName_ = stueck.attributName_;
  wert_ = stueck.wert_;
  endName_ = stueck.endName_;
}

void Seite::Oeffnen(Element element) {
  if (element.raum != Raum::Html) fremdGesehen_ = true;
  if (offen_.size() >= kuerzenBei_) Kuerzen();
  offen_.push_back(std::move(element));
  hoechsterStapel_ = std::max(hoechsterStapel_, offen_.size());
}

// Only a long run of HTML elements at the bottom is let go, down to half a
// kTiefe: from the first SVG or MathML element on, and the few HTML ones
// below it, an element stays until its end tag or one of an element below
// closes it, as in the tree builder.
__attribute__((noinline)) void Seite::Kuerzen() {
  std::size_t html = 0;
  while (html < offen_.size() && offen_[html].raum == Raum::Html) ++html;
  const std::size_t weg = html < kTiefe / 2 ? 0 : std::min(html, offen_.size() - kTiefe / 2);
  offen_.erase(offen_.begin(), offen_.begin() + static_cast<std::ptrdiff_t>(weg));
  if (offen_.size() >= kFremdeTiefe) {
    if (!protokoll_) throw SeiteZuTief();
    // A piece whose probe met SVG or MathML is read again (FremdGesehen).
    offen_.erase(offen_.begin(), offen_.begin() + static_cast<std::ptrdiff_t>(offen_.size() / 2));
  }
  kuerzenBei_ = std::min(std::max(kTiefe, 2 * offen_.size()), kFremdeTiefe);
}

void Seite::EndTagFertig() {
  const Name& name = tagName_;
  const std::uint32_t art = EigenschaftenVon(name.Sicht());
  if (art & kGeruest) return;
  std::size_t k = offen_.size();
  // SVG and MathML close the nearest element of the name, up to the first
  // HTML element.
  for (; k > 0 && offen_[k - 1].raum != Raum::Html; --k) {
    if (offen_[k - 1].name == name) {
      offen_.resize(k - 1);
      return;
    }
  }
  if (FremderInhalt() && (art & kPoderBr)) {
    while (FremderInhalt() && !offen_.back().integration) offen_.pop_back();
  }
  // HTML closes its element with everything opened inside it, unless an
  // element in between stops the search.
  const std::uint32_t halt = art & (kBlock | kFormat) ? kGrenze : kGrenze | kBlock | kBesonders;
  for (k = offen_.size(); k > 0; --k) {
    const Element& e = offen_[k - 1];
    if (e.raum == Raum::Html && e.name == name) {
      offen_.resize(k - 1);
      return;
    }
    const bool grenze = e.raum == Raum::Html ? (e.eigenschaften & halt) != 0
                                             : e.integration || e.name == "annotation-xml";
    if (grenze) return;
  }
  // Below where this scanner began, an element of the name may be open.
  untenGesucht_ = true;
}

void Seite::TagFertig() {
  zustand_ = Z::Daten;
  if (selten_ && SeltenerTag()) return;
  if (endTag_) {
    // The end of raw text closes just the element that began it. Mostly
    // an end tag closes the element opened last.
    if (rohEnde_) return;
    if (protokoll_) Merken();
    if (!offen_.empty() && offen_.back().raum == Raum::Html && offen_.back().name == tagName_)
      offen_.pop_back();
    else
      EndTagFertig();
    return;
  }
  const std::uint32_t art = EigenschaftenVon(tagName_.Sicht());
  // Fortsetzen() follows the record only where the piece held HTML alone,
  // and there a tag that opens no element changes nothing.
  if (protokoll_ && !(art & kKeinInhalt)) Merken();
  // Most tags of a page open an HTML element, or none, in HTML.
  if (!FremderInhalt() && !(art & (kSkript | kRoh | kRc | kKlartext | kSvg | kMath | kTabellenteil))) {
    if (!(art & kKeinInhalt)) Oeffnen({tagName_, Raum::Html, false, art});
    return;
  }
  StartTagFertig(art);
}

void Seite::Rahmen() {
  textSehen_ = !frameset_ && (!koerper_ || framesetOk_);
  selten_ = frameset_ || textSehen_ || beobachter_ != nullptr;
}

void Seite::KeinFrameset() {
  koerper_ = true;
  framesetOk_ = false;
  Rahmen();
}

__attribute__((noinline)) bool Seite::SeltenerTag() {
  if (beobachter_ != nullptr) {
    if (!endTag_ && tagName_ == "meta") {
      auto wert = [&](Ziel ziel, const std::string& w) {
        return gesehen_ & (1u << static_cast<unsigned>(ziel)) ? &w : nullptr;
      };
      const Kopfbeobachter::Meta meta{wert(Ziel::Charset, metaWerte_[0]), wert(Ziel::Content, metaWerte_[1]),
                                      wert(Ziel::HttpEquiv, metaWerte_[2])};
      beobachter_->Tag(tagName_.Sicht(), false, &meta);
    } else {
      beobachter_->Tag(tagName_.Sicht(), endTag_, nullptr);
    }
  }
  if (frameset_) {
    // Only noframes still switches the tokenizer, to raw text.
    if (!endTag_ && tagName_ == "noframes") {
      endName_ = tagName_;
      zustand_ = Z::RohText;
    }
    return true;
  }
  if (!textSehen_) return false;
  const std::uint32_t art = EigenschaftenVon(tagName_.Sicht());
  if (endTag_) {
    // "</br>" is read as "<br>"; "</body>" and "</html>" before the body
    // make it.
    if (tagName_ == "br") {
      KeinFrameset();
    } else if (tagName_ == "body" || tagName_ == "html") {
      koerper_ = true;
      Rahmen();
    }
    return false;
  }
  // In SVG or MathML a tag opens an element of theirs, and the body is
  // there already.
  if (!HtmlHier() && !(art & kAusbruch) && !((art & kFont) && fontAttribut_)) return false;
  if (tagName_ == "frameset") {
    // In a template the tree builder ignores it.
    for (const Element& e : offen_)
      if (e.raum == Raum::Html && e.name == "template") return false;
    if (koerper_ && !framesetOk_) return false;
    frameset_ = true;
    offen_.clear();
    Rahmen();
    return true;
  }
  if (art & kKopf) {
    if (tagName_ == "template") {
      framesetOk_ = false;
      Rahmen();
    }
    return false;
  }
  koerper_ = true;
  if ((art & kKeinFrameset) || tagName_ == "body" || (tagName_ == "input" && !typVersteckt_)) framesetOk_ = false;
  Rahmen();
  return false;
}

// Text that is not white space makes the body and rules out a frameset. A
// reference counts as what it stands for: "&#32;", "&Tab;" are white
// space. NUL makes the body and is dropped.
__attribute__((noinline)) void Seite::TextSehen(std::string_view b, std::size_t von, std::size_t bis, bool ende) {
  enum : std::uint8_t { kKeine, kUnd, kRaute, kHex, kDezimalZiffern, kHexZiffern, kName };
  auto leer = [](std::uint32_t z) { return z == 9 || z == 10 || z == 12 || z == 13 || z == 32; };
  std::size_t k = von;
  while (k < bis && textSehen_) {
    const char c = b[k];
    switch (textRef_) {
      case kKeine:
        if (c == '&') {
          textRef_ = kUnd;
        } else if (c == '\0') {
          koerper_ = true;
          Rahmen();
        } else if (!IstLeer(c)) {
          KeinFrameset();
        }
        break;
      case kUnd:
        if (c == '#') {
          textRef_ = kRaute;
        } else if (IstBuchstabe(c)) {
          textRef_ = kName;
          textName_[0] = c;
          textZahl_ = 1;
        } else {
          KeinFrameset();  // the "&" stands for itself
        }
        break;
      case kRaute:
        if (c == 'x' || c == 'X') {
          textRef_ = kHex;
        } else if (IstZiffer(c)) {
          textRef_ = kDezimalZiffern;
          textZahl_ = static_cast<std::uint32_t>(c - '0');
        } else {
          KeinFrameset();
        }
        break;
      case kHex:
        if (HexWert(c) < 0) {
          KeinFrameset();
        } else {
          textRef_ = kHexZiffern;
          textZahl_ = static_cast<std::uint32_t>(HexWert(c));
        }
        break;
      case kDezimalZiffern:
      case kHexZiffern: {
        const std::uint32_t basis = textRef_ == kHexZiffern ? 16 : 10;
        const int ziffer = basis == 16 ? HexWert(c) : IstZiffer(c) ? c - '0' : -1;
        if (ziffer >= 0) {
          textZahl_ = std::min<std::uint32_t>(textZahl_ * basis + static_cast<std::uint32_t>(ziffer), 0x110000);
          break;
        }
        textRef_ = kKeine;
        if (!leer(textZahl_)) {
          KeinFrameset();
        } else if (c != ';') {
          continue;  // c is read on its own
        }
        break;
      }
      case kName:
        if (IstAlnum(c) && textZahl_ < 7) {
          textName_[textZahl_++] = c;
          break;
        }
        if (c == ';' && (std::string_view(textName_, textZahl_) == "Tab" ||
                         std::string_view(textName_, textZahl_) == "NewLine")) {
          textRef_ = kKeine;
        } else {
          KeinFrameset();
        }
        break;
    }
    if (!textSehen_) textRef_ = kKeine;
    ++k;
  }
  if (ende && textRef_ != kKeine) {
    if (!((textRef_ == kDezimalZiffern || textRef_ == kHexZiffern) && leer(textZahl_))) KeinFrameset();
    textRef_ = kKeine;
  }
}

__attribute__((noinline)) bool Seite::AttributeMerken() {
  const std::string_view name = tagName_.Sicht();
  const bool merken = name == "font" || name == "annotation-xml" || (beobachter_ != nullptr && name == "meta") ||
                      (textSehen_ && name == "input");
  ziel_ = Ziel::Keins;
  return merken;
}

// The first attribute of a name counts; a later one of the same name is
// dropped.
void Seite::NameFertig() {
  ziel_ = Ziel::Keins;
  const std::string_view tag = tagName_.Sicht(), name = attributName_.Sicht();
  Ziel ziel = Ziel::Keins;
  if (tag == "annotation-xml" && name == "encoding")
    ziel = Ziel::Kodierung;
  else if (tag == "input" && name == "type")
    ziel = Ziel::Typ;
  else if (tag == "meta")
    ziel = name == "charset" ? Ziel::Charset : name == "content" ? Ziel::Content
                                             : name == "http-equiv" ? Ziel::HttpEquiv : Ziel::Keins;
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(ziel));
  if (ziel == Ziel::Keins || (gesehen_ & bit)) return;
  gesehen_ |= bit;
  ziel_ = ziel;
  wert_.Leeren();
  // Present without a value, it has the empty one.
  WertFertig();
  ziel_ = ziel;
}

void Seite::WertFertig() {
  wert_.Ende();
  switch (ziel_) {
    case Ziel::Keins: break;
    case Ziel::Kodierung: kodierungHtml_ = wert_.Ist("text/html") || wert_.Ist("application/xhtml+xml"); break;
    case Ziel::Typ: typVersteckt_ = wert_.Ist("hidden"); break;
    case Ziel::Charset: metaWerte_[0] = wert_.Wert(); break;
    case Ziel::Content: metaWerte_[1] = wert_.Wert(); break;
    case Ziel::HttpEquiv: metaWerte_[2] = wert_.Wert(); break;
  }
  ziel_ = Ziel::Keins;
}

__attribute__((noinline)) void Seite::Merken() {
  ereignisse_.push_back({tagName_, endTag_, rohEnde_, selbstSchliessend_, fontAttribut_, kodierungHtml_});
}

__attribute__((noinline)) void Seite::StartTagFertig(std::uint32_t art) {
  const Name& name = tagName_;
  bool html = HtmlHier();
  if (!html && ((art & kAusbruch) || ((art & kFont) && fontAttribut_))) {
    while (FremderInhalt() && !offen_.back().integration) offen_.pop_back();
    html = HtmlHier();
  }
  if (html) {
    if (!(art & (kSkript | kRoh | kRc | kKlartext | kSvg | kMath))) {
      if (!(art & kKeinInhalt) && (!(art & kTabellenteil) || TabelleOffen()))
        Oeffnen({name, Raum::Html, false, art});
      return;
    }
    // HTML ignores "/>" on these, and switches the tokenizer all the same.
    endName_ = name;
    if (art & kSkript) {
      zustand_ = Z::Skript;
    } else if (art & kRoh) {
      zustand_ = Z::RohText;
    } else if (art & kRc) {
      zustand_ = Z::RcDaten;
    } else if (art & kKlartext) {
      zustand_ = Z::Klartext;
    } else if (!selbstSchliessend_) {
      Oeffnen({name, art & kSvg ? Raum::Svg : Raum::MathMl, false, 0});
    }
    return;
  }
  if (selbstSchliessend_) return;
  const Element& oben = offen_.back();
  const Raum raum = oben.name == "annotation-xml" && name == "svg" ? Raum::Svg : oben.raum;
  const bool integration =
      raum == Raum::Svg ? Einer(name.Sicht(), {"foreignobject", "desc", "title"})
                        : Einer(name.Sicht(), {"mi", "mo", "mn", "ms", "mtext"}) ||
                              (name == "annotation-xml" && kodierungHtml_);
  Oeffnen({name, raum, integration, 0});
}

std::size_t Seite::Umwandeln(std::string_view b, bool letzter, std::string& aus) {
  aus.clear();
  aus.reserve(b.size() + b.size() / 8);
  const std::size_t n = b.size();
  std::size_t i = 0;
  std::size_t wortlaut = 0;  // verbatim bytes from here on are not yet in aus

  // Bytes before this that wait to go out are markup already looked at
  // for wortlautNichtAscii_, or runs that need nothing.
  std::size_t geprueft = 0;
  auto pruefen = [&](std::size_t bis) __attribute__((always_inline)) {
    if (!wortlautNichtAscii_ && bis > geprueft) WortlautPruefen(b, geprueft, bis);
    geprueft = std::max(geprueft, bis);
  };
  auto wortlautBis = [&](std::size_t bis) {
    pruefen(bis);
    aus.append(b.data() + wortlaut, bis - wortlaut);
    wortlaut = bis;
  };
  // Hands b[von, bis) to the converter, unless it needs nothing; returns
  // where the bytes it left begin.
  auto lauf = [&](std::size_t von, std::size_t bis, Art art, bool ende) __attribute__((always_inline)) {
    std::size_t rest = 0;
    const Pruefung& p = pruefungen_[static_cast<std::size_t>(art)];
    if (gewacht_ && Sauber(b, von, bis, p)) {
      // A run that holds no byte from 0x80 on is looked at again with the
      // markup around it: one look instead of one for each side.
      if (!p.hoch[0]) {
        pruefen(von);
        geprueft = bis;
      }
    } else {
      wortlautBis(von);
      if (bis > von || ende)
        rest = umsetzer_->Umsetzen(std::string_view(b.data() + von, bis - von), {art, laufAnfang_, ende}, aus);
      wortlaut = geprueft = bis - rest;
    }
    if (ende)
      laufAnfang_ = true;
    else if (rest < bis - von)
      laufAnfang_ = false;
    return bis - rest;
  };
  // The block ends before the scanner knows what b[bei...] is: it waits.
  auto warten = [&](std::size_t bei) {
    wortlautBis(std::max(bei, geprueft));
    return n - wortlaut;
  };

  while (i < n) {
    const char c = b[i];
    switch (zustand_) {
      case Z::Daten:
      case Z::RcDaten: {
        const bool daten = zustand_ == Z::Daten;
        const Art art = daten ? Art::Text : Art::RcDaten;
        std::size_t j = i;
        Vergleich v = Vergleich::Nein;
        for (;;) {
          j = Suchen(b, j, '<');
          if (j == n) break;
          if (daten) {
            // "<" opens markup before a letter, "!", "/" or "?"; "</" at
            // the very end of the page is text.
            if (j + 1 >= n) {
              v = letzter ? Vergleich::Nein : Vergleich::Offen;
            } else {
              const char d = b[j + 1];
              if (IstBuchstabe(d) || d == '!' || d == '?') v = Vergleich::Ja;
              else if (d == '/') v = j + 2 < n ? Vergleich::Ja : letzter ? Vergleich::Nein : Vergleich::Offen;
              else v = Vergleich::Nein;
            }
          } else {
            v = EndTag(b, j, endName_.Sicht(), letzter);
          }
          if (v != Vergleich::Nein) break;
          ++j;
        }
        // Text of a page that may still become a frameset is looked at.
        if (j == n) {
          const std::size_t weiter = lauf(i, n, art, letzter);
          if (daten && textSehen_) TextSehen(b, i, weiter, letzter);
          if (!letzter) return warten(weiter);
          i = n;
          break;
        }
        if (v == Vergleich::Offen) {
          const std::size_t weiter = lauf(i, j, art, false);
          if (daten && textSehen_) TextSehen(b, i, weiter, false);
          return warten(weiter);
        }
        lauf(i, j, art, true);
        if (!daten) {
          endTag_ = rohEnde_ = true;
          tagName_ = endName_;
          zustand_ = Z::TagName;
          i = j + 2 + endName_.Sicht().size();
          break;
        }
        if (textSehen_) TextSehen(b, i, j, true);
        const char d = b[j + 1];
        selbstSchliessend_ = fontAttribut_ = kodierungHtml_ = typVersteckt_ = rohEnde_ = false;
        gesehen_ = 0;
        tagName_.Leeren();
        if (IstBuchstabe(d)) {
          endTag_ = false;
          zustand_ = Z::TagName;
          i = j + 1;
          // Most "<" of a page open a tag: straight on, without the round
          // through the switch.
          goto tagName;
        } else if (d == '/') {
          endTag_ = true;
          const char e = b[j + 2];
          if (IstBuchstabe(e)) {
            zustand_ = Z::TagName;
            i = j + 2;
          } else if (e == '>') {
            i = j + 3;  // "</>" is dropped
          } else {
            zustand_ = Z::FalscherKommentar;
            i = j + 2;
          }
        } else if (d == '?') {
          zustand_ = Z::FalscherKommentar;
          i = j + 1;
        } else {
          const Vergleich kommentar = Beginnt(b, j + 2, "--", false, letzter);
          const Vergleich doctype = Beginnt(b, j + 2, "doctype", true, letzter);
          const Vergleich cdata =
              FremderInhalt() ? Beginnt(b, j + 2, "[CDATA[", false, letzter) : Vergleich::Nein;
          if (kommentar == Vergleich::Ja) {
            zustand_ = Z::KommentarStart;
            i = j + 4;
          } else if (doctype == Vergleich::Ja) {
            zustand_ = Z::Doctype;
            i = j + 9;
          } else if (cdata == Vergleich::Ja) {
            zustand_ = Z::Cdata;
            i = j + 9;
          } else if (kommentar == Vergleich::Offen || doctype == Vergleich::Offen ||
                     cdata == Vergleich::Offen) {
            return warten(j);
          } else {
            zustand_ = Z::FalscherKommentar;
            i = j + 2;
          }
        }
        break;
      }

      case Z::RohText:
      case Z::Skript: {
        const void* p = std::memchr(b.data() + i, '<', n - i);
        if (p == nullptr) {
          i = n;
          break;
        }
        const std::size_t j = static_cast<std::size_t>(static_cast<const char*>(p) - b.data());
        const Vergleich ende = EndTag(b, j, endName_.Sicht(), letzter);
        const Vergleich maskiert =
            zustand_ == Z::Skript ? Beginnt(b, j + 1, "!--", false, letzter) : Vergleich::Nein;
        if (ende == Vergleich::Ja) {
          endTag_ = rohEnde_ = true;
          tagName_ = endName_;
          zustand_ = Z::TagName;
          i = j + 2 + endName_.Sicht().size();
        } else if (maskiert == Vergleich::Ja) {
          zustand_ = Z::SkriptMaskiertStrichStrich;
          i = j + 4;
        } else if (ende == Vergleich::Offen || maskiert == Vergleich::Offen) {
          return warten(j);
        } else {
          i = j + 1;
        }
        break;
      }

      // Script data inside "<!--": a "<script" there hides the next
      // "</script" until a "-->" or the inner "</script" ends it.
      case Z::SkriptMaskiert:
      case Z::SkriptMaskiertStrich:
      case Z::SkriptMaskiertStrichStrich:
        if (c == '-') {
          zustand_ = zustand_ == Z::SkriptMaskiert ? Z::SkriptMaskiertStrich : Z::SkriptMaskiertStrichStrich;
          ++i;
        } else if (c == '>' && zustand_ == Z::SkriptMaskiertStrichStrich) {
          zustand_ = Z::Skript;
          ++i;
        } else if (c == '<') {
          const Vergleich ende = EndTag(b, i, endName_.Sicht(), letzter);
          const Vergleich doppelt = NameMitTrenner(b, i + 1, "script", letzter);
          if (ende == Vergleich::Ja) {
            endTag_ = rohEnde_ = true;
            tagName_ = endName_;
            zustand_ = Z::TagName;
            i += 2 + endName_.Sicht().size();
          } else if (doppelt == Vergleich::Ja) {
            zustand_ = Z::SkriptDoppelt;
            i += 7;
          } else if (ende == Vergleich::Offen || doppelt == Vergleich::Offen) {
            return warten(i);
          } else {
            zustand_ = Z::SkriptMaskiert;
            ++i;
          }
        } else {
          zustand_ = Z::SkriptMaskiert;
          ++i;
        }
        break;

      case Z::SkriptDoppelt:
      case Z::SkriptDoppeltStrich:
      case Z::SkriptDoppeltStrichStrich:
        if (c == '-') {
          zustand_ = zustand_ == Z::SkriptDoppelt ? Z::SkriptDoppeltStrich : Z::SkriptDoppeltStrichStrich;
          ++i;
        } else if (c == '>' && zustand_ == Z::SkriptDoppeltStrichStrich) {
          zustand_ = Z::Skript;
          ++i;
        } else if (c == '<') {
          const Vergleich v = EndTag(b, i, "script", letzter);
          if (v == Vergleich::Offen) return warten(i);
          zustand_ = v == Vergleich::Ja ? Z::SkriptMaskiert : Z::SkriptDoppelt;
          i += v == Vergleich::Ja ? 8 : 1;
        } else {
          zustand_ = Z::SkriptDoppelt;
          ++i;
        }
        break;

      case Z::Klartext:
        i = n;
        break;

      case Z::TagName:
      tagName: {
        std::size_t j = i;
        while (j < n && !IstTrenner(b[j])) ++j;
        tagName_.Anhaengen(b.data() + i, j - i);
        i = j;
        if (j == n) break;
        ++i;
        if (b[j] == '>') {
          TagFertig();
          break;
        }
        // Only font, input, meta and annotation-xml have attributes that
        // matter, and names of four, five or fourteen letters.
        attributeMerken_ = !endTag_ && ((std::uint64_t{1} << tagName_.Laenge()) & ((1u << 4) | (1u << 5) | (1u << 14))) &&
                           AttributeMerken();
        if (b[j] == '/') {
          zustand_ = Z::SelbstSchliessend;
        } else {
          zustand_ = Z::VorAttributName;
          if (i < n) goto vorAttributName;
        }
        break;
      }

      case Z::VorAttributName:
      vorAttributName:
        // Most attributes are name="value" or name='value', one after the
        // other: these are read in one go, the value handed on as it would
        // be through the states below. Anything else, and the two tags
        // whose attributes the tree builder looks at, take the states one
        // by one from where this stopped.
        if (!endTag_ && !attributeMerken_) {
          for (;;) {
            while (i < n && IstLeer(b[i])) ++i;
            if (i == n || IstTrenner(b[i])) break;
            std::size_t k = i + 1;
            while (k < n && !(kEnden[static_cast<unsigned char>(b[k])] & (kTrenner | kGleich))) ++k;
            if (k + 1 >= n || b[k] != '=' || (b[k + 1] != '"' && b[k + 1] != '\'')) break;
            const char quote = b[k + 1];
            const std::size_t ende = Suchen(b, k + 2, quote);
            if (ende == n) break;
            laufAnfang_ = true;
            lauf(k + 2, ende, quote == '"' ? Art::WertDoppelt : Art::WertEinfach, true);
            i = ende + 1;
            if (i < n && b[i] == '>') {
              TagFertig();
              ++i;
              break;
            }
            if (i == n || !IstLeer(b[i])) {
              zustand_ = Z::NachAttributWert;
              break;
            }
          }
          if (i == n || zustand_ != Z::VorAttributName) break;
        }
        if (IstLeer(b[i])) {
          ++i;
        } else if (b[i] == '/' || b[i] == '>') {
          zustand_ = Z::NachAttributName;
        } else {
          // A "=" here begins the attribute's name.
          attributName_.Leeren();
          if (attributeMerken_) attributName_.Anhaengen(b.data() + i, 1);
          zustand_ = Z::AttributName;
          ++i;
        }
        break;

      case Z::AttributName: {
        std::size_t j = i;
        while (j < n && !(kEnden[static_cast<unsigned char>(b[j])] & (kTrenner | kGleich))) ++j;
        // Only two elements' attributes matter to the tree builder here.
        if (attributeMerken_) attributName_.Anhaengen(b.data() + i, j - i);
        i = j;
        if (j == n) break;
        if (attributeMerken_) {
          if (tagName_ == "font" && Einer(attributName_.Sicht(), {"color", "face", "size"})) fontAttribut_ = true;
          NameFertig();
        }
        if (b[j] == '=') {
          zustand_ = Z::VorAttributWert;
          ++i;
        } else {
          zustand_ = Z::NachAttributName;
        }
        break;
      }

      case Z::NachAttributName:
        if (IstLeer(c)) {
          ++i;
        } else if (c == '/') {
          zustand_ = Z::SelbstSchliessend;
          ++i;
        } else if (c == '=') {
          zustand_ = Z::VorAttributWert;
          ++i;
        } else if (c == '>') {
          TagFertig();
          ++i;
        } else {
          attributName_.Leeren();
          zustand_ = Z::AttributName;
        }
        break;

      case Z::VorAttributWert:
        laufAnfang_ = true;
        if (IstLeer(c)) {
          ++i;
        } else if (c == '"') {
          zustand_ = Z::WertDoppelt;
          ++i;
        } else if (c == '\'') {
          zustand_ = Z::WertEinfach;
          ++i;
        } else if (c == '>') {
          TagFertig();
          ++i;
        } else {
          zustand_ = Z::WertOhne;
        }
        break;

      case Z::WertDoppelt:
      case Z::WertEinfach:
      case Z::WertOhne: {
        std::size_t j = i;
        Art art = Art::WertOhne;
        if (zustand_ == Z::WertOhne) {
          while (j < n && !IstLeer(b[j]) && b[j] != '>') ++j;
        } else {
          const char quote = zustand_ == Z::WertDoppelt ? '"' : '\'';
          art = zustand_ == Z::WertDoppelt ? Art::WertDoppelt : Art::WertEinfach;
          j = Suchen(b, i, quote);
        }
        const bool ende = j < n || letzter;
        // End tags keep their attributes out of the page: they stay as
        // they are.
        const std::size_t weiter = endTag_ ? j : lauf(i, j, art, ende);
        if (attributeMerken_ && ziel_ != Ziel::Keins) wert_.Weiter(b.substr(i, weiter - i));
        if (j == n) {
          if (!letzter) return warten(weiter);
          i = n;
          break;
        }
        if (attributeMerken_ && ziel_ != Ziel::Keins) WertFertig();
        if (zustand_ == Z::WertOhne) {
          zustand_ = Z::VorAttributName;
          if (b[j] == '>') {
            TagFertig();
            ++j;
          }
          i = j;
        } else {
          zustand_ = Z::NachAttributWert;
          i = j + 1;
        }
        break;
      }

      case Z::NachAttributWert:
        if (IstLeer(c)) {
          zustand_ = Z::VorAttributName;
          ++i;
        } else if (c == '/') {
          zustand_ = Z::SelbstSchliessend;
          ++i;
        } else if (c == '>') {
          TagFertig();
          ++i;
        } else {
          zustand_ = Z::VorAttributName;
        }
        break;

      case Z::SelbstSchliessend:
        if (c == '>') {
          selbstSchliessend_ = true;
          TagFertig();
          ++i;
        } else {
          zustand_ = Z::VorAttributName;
        }
        break;

      case Z::KommentarStart:
      case Z::KommentarStartStrich:
        if (c == '>') {
          zustand_ = Z::Daten;
          ++i;
        } else if (c == '-') {
          zustand_ = zustand_ == Z::KommentarStart ? Z::KommentarStartStrich : Z::KommentarEnde;
          ++i;
        } else {
          zustand_ = Z::Kommentar;
        }
        break;

      // "<!--" inside a comment only counts in the standard as an error:
      // where the comment ends depends on "--", "--!" and ">" alone.
      case Z::Kommentar: {
        const void* p = std::memchr(b.data() + i, '-', n - i);
        if (p == nullptr) {
          i = n;
        } else {
          i = static_cast<std::size_t>(static_cast<const char*>(p) - b.data()) + 1;
          zustand_ = Z::KommentarEndeStrich;
        }
        break;
      }

      case Z::KommentarEndeStrich:
        if (c == '-') {
          zustand_ = Z::KommentarEnde;
          ++i;
        } else {
          zustand_ = Z::Kommentar;
        }
        break;

      case Z::KommentarEnde:
        if (c == '>') {
          zustand_ = Z::Daten;
        } else if (c == '!') {
          zustand_ = Z::KommentarEndeAusruf;
        } else if (c != '-') {
          zustand_ = Z::Kommentar;
          break;
        }
        ++i;
        break;

      case Z::KommentarEndeAusruf:
        if (c == '-') {
          zustand_ = Z::KommentarEndeStrich;
          ++i;
        } else if (c == '>') {
          zustand_ = Z::Daten;
          ++i;
        } else {
          zustand_ = Z::Kommentar;
        }
        break;

      case Z::FalscherKommentar:
      case Z::Doctype: {
        const void* p = std::memchr(b.data() + i, '>', n - i);
        if (p == nullptr) {
          i = n;
        } else {
          i = static_cast<std::size_t>(static_cast<const char*>(p) - b.data()) + 1;
          zustand_ = Z::Daten;
        }
        break;
      }

      case Z::Cdata:
        if (c == ']') zustand_ = Z::CdataKlammer;
        ++i;
        break;
      case Z::CdataKlammer:
        zustand_ = c == ']' ? Z::CdataEnde : Z::Cdata;
        if (c == ']') ++i;
        break;
      case Z::CdataEnde:
        if (c == '>') {
          zustand_ = Z::Daten;
          ++i;
        } else if (c == ']') {
          ++i;
        } else {
          zustand_ = Z::Cdata;
        }
        break;
    }
  }
  wortlautBis(n);
  return 0;
}

}  // namespace umlautix::cli
