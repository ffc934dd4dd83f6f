#include "Seite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <iterator>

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
};

struct Eintrag {
  std::string_view name;
  std::uint32_t eigenschaften;
};

constexpr Eintrag kElemente[] = {
    {"a", kFormat},
    {"address", kBlock},
    {"applet", kFormat | kGrenze},
    {"area", kKeinInhalt | kBesonders},
    {"article", kBlock},
    {"aside", kBlock},
    {"b", kAusbruch | kFormat},
    {"base", kKeinInhalt | kBesonders},
    {"basefont", kKeinInhalt | kBesonders},
    {"bgsound", kKeinInhalt | kBesonders},
    {"big", kAusbruch | kFormat},
    {"blockquote", kAusbruch | kBlock},
    {"body", kAusbruch | kKeinInhalt | kBesonders | kGeruest},
    {"br", kAusbruch | kKeinInhalt | kBesonders | kPoderBr},
    {"button", kBlock},
    {"caption", kGrenze | kTabellenteil},
    {"center", kAusbruch | kBlock},
    {"code", kAusbruch | kFormat},
    {"col", kKeinInhalt | kBesonders},
    {"colgroup", kBesonders | kTabellenteil},
    {"dd", kAusbruch | kBlock},
    {"details", kBlock},
    {"dialog", kBlock},
    {"dir", kBlock},
    {"div", kAusbruch | kBlock},
    {"dl", kAusbruch | kBlock},
    {"dt", kAusbruch | kBlock},
    {"em", kAusbruch | kFormat},
    {"embed", kAusbruch | kKeinInhalt | kBesonders},
    {"fieldset", kBlock},
    {"figcaption", kBlock},
    {"figure", kBlock},
    {"font", kFormat | kFont},
    {"footer", kBlock},
    {"form", kBlock},
    {"frame", kKeinInhalt | kBesonders},
    {"frameset", kBesonders},
    {"h1", kAusbruch | kBlock},
    {"h2", kAusbruch | kBlock},
    {"h3", kAusbruch | kBlock},
    {"h4", kAusbruch | kBlock},
    {"h5", kAusbruch | kBlock},
    {"h6", kAusbruch | kBlock},
    {"head", kAusbruch | kKeinInhalt | kBesonders | kGeruest},
    {"header", kBlock},
    {"hgroup", kBlock},
    {"hr", kAusbruch | kKeinInhalt | kBesonders},
    {"html", kKeinInhalt | kGrenze | kGeruest},
    {"i", kAusbruch | kFormat},
    {"iframe", kKeinInhalt | kBesonders | kRoh},
    {"img", kAusbruch | kKeinInhalt | kBesonders},
    {"input", kKeinInhalt | kBesonders},
    {"keygen", kKeinInhalt | kBesonders},
    {"li", kAusbruch | kBlock},
    {"link", kKeinInhalt | kBesonders},
    {"listing", kAusbruch | kBlock},
    {"main", kBlock},
    {"marquee", kFormat | kGrenze},
    {"math", kMath},
    {"menu", kAusbruch | kBlock},
    {"meta", kAusbruch | kKeinInhalt | kBesonders},
    {"nav", kBlock},
    {"nobr", kAusbruch | kFormat},
    {"noembed", kKeinInhalt | kBesonders | kRoh},
    {"noframes", kKeinInhalt | kBesonders | kRoh},
    {"noscript", kKeinInhalt | kBesonders | kRoh},
    {"object", kFormat | kGrenze},
    {"ol", kAusbruch | kBlock},
    {"p", kAusbruch | kBlock | kPoderBr},
    {"param", kKeinInhalt | kBesonders},
    {"plaintext", kKeinInhalt | kBesonders | kKlartext},
    {"pre", kAusbruch | kBlock},
    {"ruby", kAusbruch},
    {"s", kAusbruch | kFormat},
    {"script", kKeinInhalt | kBesonders | kSkript},
    {"search", kBlock},
    {"section", kBlock},
    {"select", kBesonders},
    {"small", kAusbruch | kFormat},
    {"source", kKeinInhalt | kBesonders},
    {"span", kAusbruch},
    {"strike", kAusbruch | kFormat},
    {"strong", kAusbruch | kFormat},
    {"style", kKeinInhalt | kBesonders | kRoh},
    {"sub", kAusbruch},
    {"summary", kBlock},
    {"sup", kAusbruch},
    {"svg", kSvg},
    {"table", kAusbruch | kGrenze},
    {"tbody", kBesonders | kTabellenteil},
    {"td", kGrenze | kTabellenteil},
    {"template", kGrenze},
    {"textarea", kKeinInhalt | kBesonders | kRc},
    {"tfoot", kBesonders | kTabellenteil},
    {"th", kGrenze | kTabellenteil},
    {"thead", kBesonders | kTabellenteil},
    {"title", kKeinInhalt | kBesonders | kRc},
    {"tr", kBesonders | kTabellenteil},
    {"track", kKeinInhalt | kBesonders},
    {"tt", kAusbruch | kFormat},
    {"u", kAusbruch | kFormat},
    {"ul", kAusbruch | kBlock},
    {"var", kAusbruch},
    {"wbr", kKeinInhalt | kBesonders},
    {"xmp", kKeinInhalt | kBesonders | kRoh},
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

Seite::Seite(Umsetzer& umsetzer) : umsetzer_(&umsetzer), zustand_(Z::Daten) {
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
}

bool Seite::Neutral() const {
  if (zustand_ != Z::Daten) return false;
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
  attributeMerken_ = stueck.attributeMerken_;
  wortlautNichtAscii_ = wortlautNichtAscii_ || stueck.wortlautNichtAscii_;
  tagName_ = stueck.tagName_;
  attributName_ = stueck.attributName_;
  attributWert_ = stueck.attributWert_;
  endName_ = stueck.endName_;
}

void Seite::Oeffnen(Element element) {
  if (element.raum != Raum::Html) fremdGesehen_ = true;
  if (offen_.size() >= kTiefe) offen_.erase(offen_.begin(), offen_.begin() + kTiefe / 2);
  offen_.push_back(std::move(element));
  hoechsterStapel_ = std::max(hoechsterStapel_, offen_.size());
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
        if (j == n) {
          const std::size_t weiter = lauf(i, n, art, letzter);
          if (!letzter) return warten(weiter);
          i = n;
          break;
        }
        if (v == Vergleich::Offen) return warten(lauf(i, j, art, false));
        lauf(i, j, art, true);
        if (!daten) {
          endTag_ = rohEnde_ = true;
          tagName_ = endName_;
          zustand_ = Z::TagName;
          i = j + 2 + endName_.Sicht().size();
          break;
        }
        const char d = b[j + 1];
        selbstSchliessend_ = fontAttribut_ = kodierungHtml_ = rohEnde_ = false;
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
        attributeMerken_ = tagName_ == "font" || tagName_ == "annotation-xml";
        ++i;
        if (b[j] == '>') {
          TagFertig();
        } else if (b[j] == '/') {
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
        if (attributeMerken_ && tagName_ == "font" && Einer(attributName_.Sicht(), {"color", "face", "size"}))
          fontAttribut_ = true;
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
        attributWert_.clear();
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
        if (attributeMerken_ && attributName_ == "encoding" && attributWert_.size() < 32)
          for (std::size_t k = i; k < weiter; ++k) attributWert_ += Klein(b[k]);
        if (j == n) {
          if (!letzter) return warten(weiter);
          i = n;
          break;
        }
        if (attributeMerken_ && attributName_ == "encoding" && tagName_ == "annotation-xml")
          kodierungHtml_ = attributWert_ == "text/html" || attributWert_ == "application/xhtml+xml";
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
