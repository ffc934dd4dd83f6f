#include "Erkennung.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define UMLAUTIX_UTF8_AVX2 1
#include <immintrin.h>
#endif

namespace umlautix::cli {
namespace {

#if defined(UMLAUTIX_UTF8_AVX2)
// GCC warns that 32-byte values would be passed differently without AVX;
// all of them stay inside functions compiled for AVX2.
#pragma GCC diagnostic ignored "-Wpsabi"
#define UMLAUTIX_MIT_AVX2 __attribute__((target("avx2")))

// Whether a byte is well placed depends only on it and the three bytes in
// front of it, so 32 bytes are checked at once through three tables: by
// the high and low half of the byte before and the high half of the byte
// itself. Each bit names one kind of fault, and a fault is where all three
// tables agree on a bit. The one kind the tables cannot see, a missing
// third or fourth byte, comes from the bytes two and three back. (The
// method is the one by Keiser and Lemire, "Validating UTF-8 in less than
// one instruction per byte", 2021.)
constexpr char kZuKurz = 1 << 0;       // lead byte, then no continuation
constexpr char kZuLang = 1 << 1;       // ASCII, then a continuation
constexpr char kUeberlang3 = 1 << 2;   // E0 80..9F
constexpr char kZuGross = 1 << 3;      // F4 90.., F5..
constexpr char kSurrogat = 1 << 4;     // ED A0..BF
constexpr char kUeberlang2 = 1 << 5;   // C0, C1
constexpr char kZuGross1000 = 1 << 6;  // F5.. 80..8F
constexpr char kUeberlang4 = 1 << 6;   // F0 80..8F
constexpr char kZweiFolge = static_cast<char>(1 << 7);  // continuation after continuation
constexpr char kUebertrag = kZuKurz | kZuLang | kZweiFolge;

UMLAUTIX_MIT_AVX2 inline __m256i Tabelle(__m256i halbe, char a, char b, char c, char d, char e, char f,
                                         char g, char h, char i, char j, char k, char l, char m,
                                         char n, char o, char p) {
  return _mm256_shuffle_epi8(
      _mm256_setr_epi8(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p),
      halbe);
}

UMLAUTIX_MIT_AVX2 inline __m256i Oben(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The 32 bytes that end n bytes before the end of `v`, `davor` holding the
// 32 bytes in front of `v`.
template <int n>
UMLAUTIX_MIT_AVX2 inline __m256i Zurueck(__m256i v, __m256i davor) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(davor, v, 0x21), 16 - n);
}

UMLAUTIX_MIT_AVX2 inline __m256i Fehler(__m256i v, __m256i davor) {
  const __m256i eins = Zurueck<1>(v, davor);
  const __m256i hoch1 = Tabelle(Oben(eins), kZuLang, kZuLang, kZuLang, kZuLang, kZuLang, kZuLang, kZuLang,
                                kZuLang, kZweiFolge, kZweiFolge, kZweiFolge, kZweiFolge,
                                kZuKurz | kUeberlang2, kZuKurz, kZuKurz | kUeberlang3 | kSurrogat,
                                kZuKurz | kZuGross | kZuGross1000 | kUeberlang4);
  constexpr char g = kUebertrag | kZuGross | kZuGross1000;
  const __m256i tief1 = Tabelle(_mm256_and_si256(eins, _mm256_set1_epi8(0x0F)),
                                kUebertrag | kUeberlang3 | kUeberlang2 | kUeberlang4, kUebertrag | kUeberlang2,
                                kUebertrag, kUebertrag, kUebertrag | kZuGross, g, g, g, g, g, g, g, g,
                                g | kSurrogat, g, g);
  constexpr char f = kZuLang | kUeberlang2 | kZweiFolge;
  const __m256i hoch2 = Tabelle(Oben(v), kZuKurz, kZuKurz, kZuKurz, kZuKurz, kZuKurz, kZuKurz, kZuKurz,
                                kZuKurz, f | kUeberlang3 | kZuGross1000 | kUeberlang4, f | kUeberlang3 | kZuGross,
                                f | kSurrogat | kZuGross, f | kSurrogat | kZuGross, kZuKurz, kZuKurz, kZuKurz,
                                kZuKurz);
  const __m256i sonderfaelle = _mm256_and_si256(_mm256_and_si256(hoch1, tief1), hoch2);
  // 0x80 where the byte two back opens three bytes or the one three back
  // four: there the byte must be a continuation, which only the third and
  // fourth byte of a character are allowed to be after a continuation.
  const __m256i muss = _mm256_and_si256(
      _mm256_or_si256(_mm256_subs_epu8(Zurueck<2>(v, davor), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80))),
                      _mm256_subs_epu8(Zurueck<3>(v, davor), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)))),
      _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(muss, sonderfaelle);
}

// German text has hardly any characters beyond ASCII but those from U+00C0
// to U+00FF: 0xC3 and one continuation byte. Where a block holds no
// others, a few comparisons check it: a continuation byte right behind
// every 0xC3 and nowhere else, and no other byte above 0x7F. The high bit
// of a byte of the result marks a fault or another character.
UMLAUTIX_MIT_AVX2 inline __m256i NurC3Fehler(__m256i v, __m256i davor) {
  const __m256i c3 = _mm256_set1_epi8(static_cast<char>(0xC3));
  const __m256i folge = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v);  // 0x80..0xBF
  const __m256i nachC3 = _mm256_cmpeq_epi8(Zurueck<1>(v, davor), c3);
  const __m256i erkannt = _mm256_or_si256(_mm256_cmpeq_epi8(v, c3), folge);
  return _mm256_or_si256(_mm256_xor_si256(folge, nachC3), _mm256_andnot_si256(erkannt, v));
}

// How many bytes at the start of `text`, which begins a character, are
// whole well-formed characters, as far as whole blocks of 64 show it. The
// bytes behind are left to the byte-by-byte check: the start of a character
// that the last block cuts off, and everything from the block on where a
// fault lies.
UMLAUTIX_MIT_AVX2 std::size_t GepruefterAnfangAvx2(std::string_view text, bool& mehrbyte) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  __m256i davor = _mm256_setzero_si256();
  __m256i oder = _mm256_setzero_si256();
  // Whether the block before ends with a whole character or a 0xC3, so
  // that the short check may take the next one; a block it passed always
  // does.
  bool einfach = true;
  std::size_t i = 0;
  for (; text.size() - i >= 64; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    oder = _mm256_or_si256(oder, _mm256_or_si256(a, b));
    if (einfach && _mm256_movemask_epi8(_mm256_or_si256(NurC3Fehler(a, davor), NurC3Fehler(b, a))) == 0) {
      davor = b;
      continue;
    }
    const __m256i fehler = _mm256_or_si256(Fehler(a, davor), Fehler(b, a));
    if (!_mm256_testz_si256(fehler, fehler)) break;
    davor = b;
    const unsigned char* ende = p + i + 64;
    einfach = (ende[-1] < 0xC0 || ende[-1] == 0xC3) && ende[-2] < 0xE0 && ende[-3] < 0xF0;
  }
  if (_mm256_movemask_epi8(oder) != 0) mehrbyte = true;
  if (i == 0) return 0;
  // Back to the start of a character that the last block cut off.
  const unsigned char* ende = p + i;
  return i - (ende[-1] >= 0xC0 ? 1 : ende[-2] >= 0xE0 ? 2 : ende[-3] >= 0xF0 ? 3 : 0);
}

bool KannAvx2() {
  static const bool kann = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return kann;
}
#endif

std::size_t GepruefterAnfang(std::string_view text, bool& mehrbyte) {
#if defined(UMLAUTIX_UTF8_AVX2)
  if (KannAvx2()) return GepruefterAnfangAvx2(text, mehrbyte);
#endif
  (void)text;
  (void)mehrbyte;
  return 0;
}

}  // namespace

bool Utf8Pruefer::Weiter(std::string_view stueck) {
  // Between characters the vector check goes first; the byte-by-byte one
  // below takes the rest and says where a fault lies.
  std::size_t i = gueltig_ && offen_ == 0 ? GepruefterAnfang(stueck, mehrbyte_) : 0;
  for (; gueltig_ && i < stueck.size(); ++i) {
    const auto b = static_cast<unsigned char>(stueck[i]);
    if (offen_ > 0) {
      if (b < untergrenze_ || b > obergrenze_) {
        gueltig_ = false;
        break;
      }
      untergrenze_ = 0x80;
      obergrenze_ = 0xBF;
      --offen_;
      continue;
    }
    if (b < 0x80) {
      // Runs of ASCII are the common case; skip them eight at a time.
      std::size_t j = i + 1;
      while (j + 8 <= stueck.size()) {
        unsigned long long acht;
        std::copy_n(stueck.data() + j, 8, reinterpret_cast<char*>(&acht));
        if (acht & 0x8080808080808080ULL) break;
        j += 8;
      }
      i = j - 1;
      continue;
    }
    mehrbyte_ = true;
    // Overlong forms, surrogates and code points above U+10FFFF are not
    // UTF-8: the bounds of the second byte exclude them.
    if (b >= 0xC2 && b <= 0xDF) {
      offen_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      offen_ = 2;
      if (b == 0xE0) untergrenze_ = 0xA0;
      if (b == 0xED) obergrenze_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      offen_ = 3;
      if (b == 0xF0) untergrenze_ = 0x90;
      if (b == 0xF4) obergrenze_ = 0x8F;
    } else {
      gueltig_ = false;
    }
  }
  return gueltig_;
}

void Utf8Pruefer::Anhaengen(const Utf8Pruefer& danach) {
  gueltig_ = Gueltig() && danach.gueltig_;
  mehrbyte_ = mehrbyte_ || danach.mehrbyte_;
  offen_ = danach.offen_;
  untergrenze_ = danach.untergrenze_;
  obergrenze_ = danach.obergrenze_;
}

Bom BomAm(std::string_view anfang) {
  if (anfang.substr(0, 3) == "\xEF\xBB\xBF") return Bom::Utf8;
  if (anfang.substr(0, 2) == "\xFF\xFE" || anfang.substr(0, 2) == "\xFE\xFF" ||
      anfang.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
    return Bom::Utf16oder32;
  return Bom::Keine;
}

namespace {

bool IstLeer(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
char Klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool GleichOhneFall(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (Klein(a[k]) != Klein(b[k])) return false;
  return true;
}

// The name after "charset=" in a content attribute's value, as browsers
// take it out; nothing when there is none.
std::optional<std::string_view> ZeichensatzImInhalt(std::string_view inhalt) {
  std::size_t i = 0;
  for (;;) {
    std::size_t fund = std::string_view::npos;
    for (std::size_t k = i; k + 7 <= inhalt.size(); ++k)
      if (GleichOhneFall(inhalt.substr(k, 7), "charset")) {
        fund = k;
        break;
      }
    if (fund == std::string_view::npos) return std::nullopt;
    i = fund + 7;
    while (i < inhalt.size() && IstLeer(inhalt[i])) ++i;
    if (i < inhalt.size() && inhalt[i] == '=') break;
  }
  ++i;
  while (i < inhalt.size() && IstLeer(inhalt[i])) ++i;
  if (i >= inhalt.size()) return std::nullopt;
  if (inhalt[i] == '"' || inhalt[i] == '\'') {
    const std::size_t ende = inhalt.find(inhalt[i], i + 1);
    if (ende == std::string_view::npos) return std::nullopt;
    return inhalt.substr(i + 1, ende - i - 1);
  }
  std::size_t ende = i;
  while (ende < inhalt.size() && !IstLeer(inhalt[ende]) && inhalt[ende] != ';') ++ende;
  return inhalt.substr(i, ende - i);
}

}  // namespace

std::optional<Kodierung> KodierungVonName(std::string_view name) {
  while (!name.empty() && IstLeer(name.front())) name.remove_prefix(1);
  while (!name.empty() && IstLeer(name.back())) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  // The names the Encoding Standard gives UTF-8 and UTF-16; a declaration
  // of UTF-16 means UTF-8 to a browser.
  static constexpr std::string_view kUtf8[] = {
      "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8",
      "csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le",
      "unicodefffe", "utf-16be"};
  for (const std::string_view n : kUtf8)
    if (GleichOhneFall(name, n)) return Kodierung::Utf8;
  return Kodierung::Cp1252;
}

std::optional<Kodierung> MetaZeichensatz(std::string_view anfang) {
  // The steps of the HTML standard's prescan; reaching the end of the
  // bytes ends it without a result.
  const std::string_view b = anfang.substr(0, 1024);
  const std::size_t n = b.size();
  std::size_t i = 0;
  struct Attribut {
    std::string name, wert;
  };
  // Reads the next attribute of a tag; false when the tag has no more.
  auto attribut = [&](Attribut& a) {
    while (i < n && (IstLeer(b[i]) || b[i] == '/')) ++i;
    if (i >= n || b[i] == '>') return false;
    a.name.clear();
    a.wert.clear();
    for (;; ++i) {
      if (i >= n) return false;
      const char c = b[i];
      if (c == '=' && !a.name.empty()) break;
      if (IstLeer(c)) {
        while (i < n && IstLeer(b[i])) ++i;
        if (i >= n) return false;
        if (b[i] != '=') return true;
        break;
      }
      if (c == '/' || c == '>') return true;
      a.name += Klein(c);
    }
    ++i;  // the "="
    while (i < n && IstLeer(b[i])) ++i;
    if (i >= n) return false;
    if (b[i] == '"' || b[i] == '\'') {
      const char zeichen = b[i++];
      for (; i < n; ++i) {
        if (b[i] == zeichen) {
          ++i;
          return true;
        }
        a.wert += Klein(b[i]);
      }
      return false;
    }
    if (b[i] == '>') return true;
    for (; i < n; ++i) {
      if (IstLeer(b[i]) || b[i] == '>') return true;
      a.wert += Klein(b[i]);
    }
    return false;
  };
  auto beginnt = [&](std::string_view muster) { return GleichOhneFall(b.substr(i, muster.size()), muster); };
  auto buchstabe = [&](std::size_t k) { return k < n && ((b[k] >= 'a' && b[k] <= 'z') || (b[k] >= 'A' && b[k] <= 'Z')); };

  for (; i < n; ++i) {
    if (b[i] != '<') continue;
    if (beginnt("<!--")) {
      const std::size_t ende = b.find("-->", i + 2);
      if (ende == std::string_view::npos) return std::nullopt;
      i = ende + 2;
    } else if (beginnt("<meta") && i + 5 < n && (IstLeer(b[i + 5]) || b[i + 5] == '/')) {
      i += 6;
      std::vector<std::string> namen;
      bool pragma = false;
      enum class Bedarf { Offen, Ja, Nein } bedarf = Bedarf::Offen;
      enum class Satz { Keiner, Fehler, Gefunden } satz = Satz::Keiner;
      Kodierung kodierung = Kodierung::Cp1252;
      Attribut a;
      while (attribut(a)) {
        if (std::find(namen.begin(), namen.end(), a.name) != namen.end()) continue;
        namen.push_back(a.name);
        if (a.name == "http-equiv") {
          pragma = pragma || a.wert == "content-type";
        } else if (a.name == "content" && satz == Satz::Keiner) {
          const auto name = ZeichensatzImInhalt(a.wert);
          const auto k = name ? KodierungVonName(*name) : std::nullopt;
          if (k) {
            satz = Satz::Gefunden;
            kodierung = *k;
            bedarf = Bedarf::Ja;
          }
        } else if (a.name == "charset") {
          const auto k = KodierungVonName(a.wert);
          satz = k ? Satz::Gefunden : Satz::Fehler;
          if (k) kodierung = *k;
          bedarf = Bedarf::Nein;
        }
      }
      if (i >= n) return std::nullopt;
      if (bedarf == Bedarf::Offen || (bedarf == Bedarf::Ja && !pragma) || satz != Satz::Gefunden) continue;
      return kodierung;
    } else if (buchstabe(i + 1) || (i + 1 < n && b[i + 1] == '/' && buchstabe(i + 2))) {
      while (i < n && !IstLeer(b[i]) && b[i] != '>') ++i;
      Attribut a;
      while (attribut(a)) {
      }
      if (i >= n) return std::nullopt;
    } else if (beginnt("<!") || beginnt("</") || beginnt("<?")) {
      const std::size_t ende = b.find('>', i + 1);
      if (ende == std::string_view::npos) return std::nullopt;
      i = ende;
    }
  }
  return std::nullopt;
}

KopfSuche::KopfSuche() : seite_(kopie_) { seite_.Beobachten(this); }

bool KopfSuche::Weiter(std::string_view block, bool letzter) {
  if (fertig_) return false;
  std::size_t warten;
  if (rest_.empty()) {
    warten = seite_.Umwandeln(block, letzter, aus_);
    rest_.assign(block.substr(block.size() - warten));
  } else {
    rest_.append(block);
    warten = seite_.Umwandeln(rest_, letzter, aus_);
    rest_.erase(0, rest_.size() - warten);
  }
  fertig_ = fertig_ || letzter;
  return !fertig_;
}

void KopfSuche::Tag(std::string_view name, bool endTag, const Meta* meta) {
  if (fertig_) return;
  if (meta != nullptr) {
    // As the tree builder reads a meta in the head: charset first.
    std::optional<Kodierung> k;
    if (meta->charset != nullptr) k = KodierungVonName(*meta->charset);
    if (!k && meta->httpEquiv != nullptr && meta->content != nullptr &&
        GleichOhneFall(*meta->httpEquiv, "content-type")) {
      const auto satz = ZeichensatzImInhalt(*meta->content);
      if (satz) k = KodierungVonName(*satz);
    }
    if (k) {
      ergebnis_ = k;
      fertig_ = true;
      return;
    }
  }
  // The tags that keep a browser looking: those of the head. Text does
  // not end the search, nor comments.
  static constexpr std::string_view kKopf[] = {"base", "link", "meta", "noscript", "object", "script", "style", "title"};
  if (std::find(std::begin(kKopf), std::end(kKopf), name) != std::end(kKopf)) return;
  if (!endTag && (name == "html" || name == "head")) return;
  fertig_ = true;
}

std::optional<Kodierung> SeitenKodierung(std::string_view anfang, bool ganz,
                                         const std::function<void(KopfSuche&)>& weiter) {
  if (const auto k = MetaZeichensatz(anfang)) return k;
  KopfSuche suche;
  if (suche.Weiter(anfang, ganz) && weiter) weiter(suche);
  return suche.Ergebnis();
}

}  // namespace umlautix::cli
