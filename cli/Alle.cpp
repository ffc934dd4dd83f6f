#include "Alle.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "Entitaeten.h"

// UMLAUTIX_OHNE_SIMD forces the scalar scan and UMLAUTIX_OHNE_AVX2 the SSE2
// one, so that the tests check them on machines that could do more.
#if !defined(UMLAUTIX_OHNE_SIMD) && defined(__SSE2__)
#define UMLAUTIX_ALLE_SSE2 1
#include <emmintrin.h>
#if !defined(UMLAUTIX_OHNE_AVX2) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define UMLAUTIX_ALLE_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace umlautix::cli {
namespace {

// 0x80..0x9F in Windows-1252. Browsers map the numeric references 128..159
// through the same table, the five undefined ones included.
constexpr char32_t kHoch1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kErsatzzeichen = 0xFFFD;

bool IstBuchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IstZiffer(char c) { return c >= '0' && c <= '9'; }
bool IstAlnum(char c) { return IstBuchstabe(c) || IstZiffer(c); }
bool IstHexZiffer(char c) { return IstZiffer(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The decimal reference, at most "&#1114111;".
std::size_t Dezimal(char32_t zeichen, char* ziel) {
  char ziffern[8];
  std::size_t n = 0;
  do {
    ziffern[n++] = static_cast<char>('0' + zeichen % 10);
    zeichen /= 10;
  } while (zeichen != 0);
  ziel[0] = '&';
  ziel[1] = '#';
  for (std::size_t i = 0; i < n; ++i) ziel[2 + i] = ziffern[n - 1 - i];
  ziel[2 + n] = ';';
  return n + 3;
}

std::size_t Utf8(char32_t zeichen, char* ziel) {
  if (zeichen < 0x80) {
    ziel[0] = static_cast<char>(zeichen);
    return 1;
  }
  if (zeichen < 0x800) {
    ziel[0] = static_cast<char>(0xC0 | (zeichen >> 6));
    ziel[1] = static_cast<char>(0x80 | (zeichen & 0x3F));
    return 2;
  }
  if (zeichen < 0x10000) {
    ziel[0] = static_cast<char>(0xE0 | (zeichen >> 12));
    ziel[1] = static_cast<char>(0x80 | ((zeichen >> 6) & 0x3F));
    ziel[2] = static_cast<char>(0x80 | (zeichen & 0x3F));
    return 3;
  }
  ziel[0] = static_cast<char>(0xF0 | (zeichen >> 18));
  ziel[1] = static_cast<char>(0x80 | ((zeichen >> 12) & 0x3F));
  ziel[2] = static_cast<char>(0x80 | ((zeichen >> 6) & 0x3F));
  ziel[3] = static_cast<char>(0x80 | (zeichen & 0x3F));
  return 4;
}

// The well-formed UTF-8 sequence at p (no overlong forms, no surrogates,
// nothing above U+10FFFF): its length, or 0 when p does not begin one.
std::size_t Utf8Lesen(const unsigned char* p, const unsigned char* ende, char32_t& zeichen) {
  const unsigned b = p[0];
  std::size_t n;
  unsigned char unten = 0x80, oben = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    zeichen = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    zeichen = b & 0x0F;
    if (b == 0xE0) unten = 0xA0;
    if (b == 0xED) oben = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    zeichen = b & 0x07;
    if (b == 0xF0) unten = 0x90;
    if (b == 0xF4) oben = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(ende - p) < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char f = p[i];
    if (f < unten || f > oben) return 0;
    unten = 0x80;
    oben = 0xBF;
    zeichen = (zeichen << 6) | (f & 0x3F);
  }
  return n;
}

// The references of the characters that have an HTML 4.01 name, by code
// point; all of them lie below U+2667.
class Namen {
 public:
  struct Eintrag {
    std::array<char, 16> text{};  // padded, to be copied whole
    std::size_t laenge = 0;
  };
  static const Namen& Alle() {
    static const Namen namen;
    return namen;
  }
  // The reference of `zeichen` with its name, or nullptr.
  const Eintrag* Von(char32_t zeichen) const {
    if (zeichen >= kGrenze) return nullptr;
    const std::uint8_t i = index_[zeichen];
    return i == 0 ? nullptr : &eintraege_[i - 1];
  }

 private:
  static constexpr char32_t kGrenze = 0x2667;
  Namen() : index_(kGrenze, 0) {
    for (char32_t z = 0x80; z < kGrenze; ++z) {
      const std::string_view name = Html4Name(z);
      if (name.empty()) continue;
      Eintrag e;
      e.text[0] = '&';
      std::copy(name.begin(), name.end(), e.text.begin() + 1);
      e.text[name.size() + 1] = ';';
      e.laenge = name.size() + 2;
      eintraege_.push_back(e);
      index_[z] = static_cast<std::uint8_t>(eintraege_.size());
    }
  }
  std::vector<std::uint8_t> index_;
  std::vector<Eintrag> eintraege_;
};

// What a browser makes of the number of a numeric reference.
char32_t NumerischesZeichen(char32_t zahl) {
  if (zahl == 0 || zahl > 0x10FFFF || (zahl >= 0xD800 && zahl <= 0xDFFF)) return kErsatzzeichen;
  if (zahl >= 0x80 && zahl <= 0x9F) return kHoch1252[zahl - 0x80];
  return zahl;
}

// Whether a reference can stand for `zeichen`. Browsers read the numbers
// 128..159 as Windows-1252, so most of the controls U+0080..U+009F have
// none: such a character stays as it is.
bool NumerischMoeglich(char32_t zeichen) { return NumerischesZeichen(zeichen) == zeichen; }

// The characters of a reference that a browser decodes at text[pos] (a
// '&'), in `zeichen`, and its length; 0 when none begins there. A numeric
// reference longer than kLaengsteReferenz is left alone: a block shows no
// more than that of what follows a '&'.
std::size_t Referenz(std::string_view text, std::size_t pos, Umgebung umgebung,
                     std::array<char32_t, 2>& zeichen, std::size_t& anzahl) {
  const std::size_t grenze = pos + kLaengsteReferenz;
  std::size_t i = pos + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t ziffern = i;
    char32_t zahl = 0;
    for (; i < text.size() && i < grenze && (hex ? IstHexZiffer(text[i]) : IstZiffer(text[i])); ++i) {
      const char c = text[i];
      const unsigned wert = IstZiffer(c) ? static_cast<unsigned>(c - '0')
                                         : static_cast<unsigned>((c | 0x20) - 'a' + 10);
      zahl = std::min<char32_t>(zahl * (hex ? 16 : 10) + wert, 0x110000);
    }
    if (i == ziffern || i >= grenze) return 0;
    if (i < text.size() && text[i] == ';') ++i;
    zeichen[0] = NumerischesZeichen(zahl);
    anzahl = 1;
    return i - pos;
  }
  const Entitaet* treffer = nullptr;
  const std::size_t laenge = BenannteReferenz(text.substr(pos + 1), &treffer);
  if (laenge == 0) return 0;
  const std::size_t nach = pos + 1 + laenge;
  // In an attribute value an old name without ";" stays text when a
  // letter, a digit or "=" follows it.
  if (umgebung != Umgebung::Klartext && umgebung != Umgebung::Text &&
      treffer->name.back() != ';' && nach < text.size() &&
      (IstAlnum(text[nach]) || text[nach] == '='))
    return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(treffer->utf8.data());
  const auto* ende = p + treffer->utf8.size();
  for (anzahl = 0; p < ende; ++anzahl) {
    char32_t z = *p;
    p += *p < 0x80 ? 1 : Utf8Lesen(p, ende, z);
    zeichen[anzahl] = z;
  }
  return laenge + 1;
}

// Whether the bytes written so far end in a reference still open: an '&'
// with nothing but letters, digits and '#' after it. A character that
// would continue it must stay a reference. Beyond kLaengsteReferenz bytes
// of such characters, it is taken as open.
bool Offen(std::string_view aus, std::string_view davor) {
  std::size_t gesehen = 0;
  for (const std::string_view teil : {aus, davor}) {
    for (std::size_t i = teil.size(); i-- > 0;) {
      const char c = teil[i];
      if (c == '&') return true;
      if (!IstAlnum(c) && c != '#') return false;
      if (++gesehen >= kLaengsteReferenz) return true;
    }
  }
  return false;
}

char Letztes(std::string_view aus, std::string_view davor) {
  return !aus.empty() ? aus.back() : !davor.empty() ? davor.back() : '\0';
}

// Whether the decoded `zeichen` may stand on a page where `umgebung` says,
// with `vorher` the byte before it, without changing what a browser builds.
bool AufSeiteErlaubt(char32_t zeichen, Umgebung umgebung, char vorher, bool offen) {
  switch (zeichen) {
    case '&': case '<': case '>': case '\r': case '\n': case '\0':
      return false;
    default: break;
  }
  // A control character or a noncharacter is an error where it stands raw
  // in a page, and parsers differ in what they make of it; as a reference
  // it is read alike everywhere.
  const bool steuer = (zeichen < 0x20 && zeichen != '\t' && zeichen != '\f') ||
                      (zeichen >= 0x7F && zeichen <= 0x9F);
  const bool nicht = (zeichen >= 0xFDD0 && zeichen <= 0xFDEF) || (zeichen & 0xFFFE) == 0xFFFE;
  if (steuer || nicht) return false;
  const bool fortsetzend = zeichen < 0x80 && (IstAlnum(static_cast<char>(zeichen)) ||
                                              zeichen == ';' || zeichen == '=' || zeichen == '#');
  if (fortsetzend && offen) return false;
  switch (umgebung) {
    case Umgebung::Klartext: return true;
    case Umgebung::Text: {
      // Behind a raw '<' (or "</"), a letter, '/', '!' or '?' would open markup.
      const bool markup = zeichen < 0x80 && (IstBuchstabe(static_cast<char>(zeichen)) ||
                                             zeichen == '/' || zeichen == '!' || zeichen == '?');
      return !(markup && (vorher == '<' || vorher == '/'));
    }
    case Umgebung::WertDoppelt: return zeichen != '"';
    case Umgebung::WertEinfach: return zeichen != '\'';
    case Umgebung::WertOhne:
      return zeichen != '\t' && zeichen != '\f' && zeichen != ' ' && zeichen != '"' &&
             zeichen != '\'' && zeichen != '=' && zeichen != '`';
  }
  return false;
}

// The bytes that the forward scan must look at: all outside ASCII, '&',
// and '"', '<', '>' when `klammern`.
bool Gesucht(unsigned char b, bool klammern) {
  return b >= 0x80 || b == '&' || (klammern && (b == '"' || b == '<' || b == '>'));
}

#define UMLAUTIX_EINBETTEN inline __attribute__((always_inline))

// A bit for each of the 64 bytes at p that the scan must look at: one way
// for each instruction set.
struct Skalar {
  static std::uint64_t Maske64(const unsigned char* p, bool klammern) {
    std::uint64_t m = 0;
    for (unsigned i = 0; i < 64; ++i)
      if (Gesucht(p[i], klammern)) m |= std::uint64_t{1} << i;
    return m;
  }
};

#if defined(UMLAUTIX_ALLE_SSE2)
struct Sse2 {
  UMLAUTIX_EINBETTEN static std::uint64_t Maske64(const unsigned char* p, bool klammern) {
    std::uint64_t m = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      // The high bit marks the bytes outside ASCII already.
      __m128i t = _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
      if (klammern) {
        t = _mm_or_si128(t, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
        // '<' and '>' differ in one bit only.
        t = _mm_or_si128(t, _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(2)), _mm_set1_epi8('>')));
      }
      m |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(t))) << (16 * k);
    }
    return m;
  }
};
#endif

#if defined(UMLAUTIX_ALLE_AVX2)
#define UMLAUTIX_MIT_AVX2 __attribute__((target("avx2")))
struct Avx2 {
  UMLAUTIX_MIT_AVX2 static std::uint64_t Maske64(const unsigned char* p, bool klammern) {
    std::uint64_t m = 0;
    for (unsigned k = 0; k < 2; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
      __m256i t = _mm256_or_si256(v, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('&')));
      if (klammern) {
        t = _mm256_or_si256(t, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')));
        t = _mm256_or_si256(t, _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(2)),
                                                 _mm256_set1_epi8('>')));
      }
      m |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(t))) << (32 * k);
    }
    return m;
  }
};
#endif

unsigned ErstesBit(std::uint64_t maske) { return static_cast<unsigned>(__builtin_ctzll(maske)); }

// A window of 64 bytes grows into at most 640, and a copy may write 64
// bytes ahead.
constexpr std::size_t kFensterRaum = 64 * 10 + 64;

// Below this length a text is converted byte by byte.
constexpr std::size_t kKurz = 512;

// The forward scan in windows of 64 bytes, from `lauf` (the first byte not
// yet written) as long as 128 bytes are left; returns where the output
// ends. The text before a byte to look at is copied with a whole window,
// but the output advances only by its length; the next write overwrites
// the rest. `ersetzen(q, ziel)` writes what the byte (or UTF-8 sequence)
// at q becomes and returns how many bytes of the text that took;
// `platz(ziel, n)` makes room for n bytes and returns the output's new
// place and end. Everything lives in locals here, so that the stores into
// the output, which may alias anything, do not force them into memory.
template <class Weg, class Ersetzen, class Platz>
UMLAUTIX_EINBETTEN char* Fenster(const unsigned char*& lauf_, const unsigned char* ende, char* ziel,
                                 char* grenze, bool klammern, Ersetzen& ersetzen, Platz& platz) {
  const unsigned char* lauf = lauf_;
  for (const unsigned char* p = lauf; ende - p >= 128; p += 64) {
    if (static_cast<std::size_t>(grenze - ziel) < kFensterRaum)
      std::tie(ziel, grenze) = platz(ziel, kFensterRaum + static_cast<std::size_t>(ende - p));
    std::uint64_t maske = Weg::Maske64(p, klammern);
    // A UTF-8 sequence may reach into this window from the one before.
    if (lauf > p) maske &= ~std::uint64_t{0} << (lauf - p);
    while (maske != 0) {
      const unsigned char* q = p + ErstesBit(maske);
      std::memcpy(ziel, lauf, 64);
      ziel += q - lauf;
      const std::size_t n = ersetzen(q, ziel);
      lauf = q + n;
      if (n == 1) {
        maske &= maske - 1;
      } else {
        const auto weiter = static_cast<std::size_t>(lauf - p);
        maske = weiter >= 64 ? 0 : maske & (~std::uint64_t{0} << weiter);
      }
    }
    if (lauf < p + 64) {
      std::memcpy(ziel, lauf, 64);
      ziel += p + 64 - lauf;
      lauf = p + 64;
    }
  }
  lauf_ = lauf;
  return ziel;
}

#if defined(UMLAUTIX_ALLE_AVX2)
template <class Ersetzen, class Platz>
UMLAUTIX_MIT_AVX2 char* FensterAvx2(const unsigned char*& lauf, const unsigned char* ende, char* ziel,
                                    char* grenze, bool klammern, Ersetzen& ersetzen, Platz& platz) {
  return Fenster<Avx2>(lauf, ende, ziel, grenze, klammern, ersetzen, platz);
}

bool KannAvx2() {
  static const bool kann = __builtin_cpu_supports("avx2") != 0;
  return kann;
}
#endif

}  // namespace

char32_t AusWindows1252(unsigned char b) { return b >= 0x80 && b <= 0x9F ? kHoch1252[b - 0x80] : b; }

int InWindows1252(char32_t zeichen) {
  if (zeichen < 0x80 || (zeichen >= 0xA0 && zeichen <= 0xFF)) return static_cast<int>(zeichen);
  for (int i = 0; i < 32; ++i)
    if (kHoch1252[i] == zeichen) return 0x80 + i;
  return -1;
}

Alle::Alle(Liste liste, Kodierung kodierung, bool schonend)
    : liste_(liste), kodierung_(kodierung), schonend_(schonend && liste != Liste::Rueck) {
  auto setzen = [&](unsigned b, std::string_view text) {
    std::copy(text.begin(), text.end(), ersatz_[b].text.begin());
    ersatz_[b].laenge = static_cast<std::uint8_t>(text.size());
  };
  setzen('&', "&amp;");
  if (liste == Liste::MitKlammer) {
    setzen('"', "&quot;");
    setzen('<', "&lt;");
    setzen('>', "&gt;");
  }
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const char32_t zeichen = AusWindows1252(static_cast<unsigned char>(b));
    const std::string_view name = Html4Name(zeichen);
    if (!name.empty()) {
      setzen(b, "&" + std::string(name) + ";");
    } else {
      ersatz_[b].laenge = static_cast<std::uint8_t>(Dezimal(zeichen, ersatz_[b].text.data()));
    }
  }
}

void Alle::Umwandeln(std::string_view text, Umgebung umgebung, std::string& aus,
                     std::string_view davor) const {
  if (liste_ == Liste::Rueck)
    Rueck(text, umgebung, aus, davor);
  else
    Hin(text, umgebung, aus, aus.size());
}

void Alle::Ersetzen(std::string_view text, std::string& aus) const {
  if (liste_ == Liste::Rueck) {
    aus.clear();
    Rueck(text, Umgebung::Klartext, aus, {});
  } else {
    Hin(text, Umgebung::Klartext, aus, 0);
  }
}

std::size_t Alle::Rueckhalt(std::string_view block, Umgebung umgebung) const {
  // What a '&' begins holds no second '&', and a UTF-8 sequence no ASCII:
  // a cut just before the last '&' near the end, or before an unfinished
  // sequence, is a cut between whole pieces.
  std::size_t halt = 0;
  if (liste_ == Liste::Rueck || schonend_ || umgebung != Umgebung::Klartext) {
    const std::size_t von = block.size() - std::min(kLaengsteReferenz - 1, block.size());
    const std::size_t und = block.substr(von).rfind('&');
    if (und != std::string_view::npos) halt = block.size() - von - und;
  }
  if (kodierung_ == Kodierung::Utf8 && liste_ != Liste::Rueck) {
    for (std::size_t zurueck = 1; zurueck <= std::min<std::size_t>(3, block.size()); ++zurueck) {
      const auto b = static_cast<unsigned char>(block[block.size() - zurueck]);
      if (b < 0x80) break;
      if (b < 0xC0) continue;
      const std::size_t laenge = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      if (laenge > zurueck) halt = std::max(halt, zurueck);
      break;
    }
  }
  return halt;
}

bool Alle::UndBleibt(std::string_view text, std::size_t pos, Umgebung umgebung) const {
  if (umgebung == Umgebung::Klartext) return schonend_ && ReferenzLaenge(text, pos) != 0;
  // On a page every '&' that a browser decodes stays, as the rule of pages
  // wants, and for no other the tree changes when it becomes "&amp;".
  if (pos + 2 < text.size() && text[pos + 1] == '#') {
    const char c = text[pos + 2];
    if (IstZiffer(c)) return true;
    return (c == 'x' || c == 'X') && pos + 3 < text.size() && IstHexZiffer(text[pos + 3]);
  }
  std::array<char32_t, 2> zeichen{};
  std::size_t anzahl = 0;
  return Referenz(text, pos, umgebung, zeichen, anzahl) != 0;
}

void Alle::Hin(std::string_view text, Umgebung umgebung, std::string& aus, std::size_t ab) const {
  const bool klammern =
      liste_ == Liste::MitKlammer && (umgebung == Umgebung::Klartext || umgebung == Umgebung::Text);
  const bool utf8 = kodierung_ == Kodierung::Utf8;
  // Built on first use: Windows-1252 needs no more than the table above.
  const Namen* const namen = utf8 ? &Namen::Alle() : nullptr;
  const bool undPruefen = schonend_ || umgebung != Umgebung::Klartext;
  const auto* anfang = reinterpret_cast<const unsigned char*>(text.data());
  const auto* ende = anfang + text.size();

  // What the byte (or UTF-8 sequence) at q becomes, written at `ziel`;
  // returns how many bytes of the text that took. Windows-1252 and the
  // ASCII bytes of UTF-8: one byte, one entry of the table.
  auto einByte = [&](const unsigned char* q, char*& ziel) __attribute__((always_inline)) -> std::size_t {
    const unsigned char b = *q;
    if (b == '&' && undPruefen && UndBleibt(text, static_cast<std::size_t>(q - anfang), umgebung)) {
      *ziel++ = '&';
      return 1;
    }
    std::memcpy(ziel, ersatz_[b].text.data(), 8);
    ziel += ersatz_[b].laenge;
    return 1;
  };
  auto utf8Zeichen = [&](const unsigned char* q, char*& ziel) __attribute__((always_inline)) -> std::size_t {
    const unsigned char b = *q;
    if (b < 0x80) return einByte(q, ziel);
    if ((b == 0xC2 || b == 0xC3) && ende - q >= 2 && (q[1] & 0xC0) == 0x80 && (b == 0xC3 || q[1] >= 0xA0)) {
      // U+00A0..U+00FF, where the bytes of Windows-1252 are the code
      // points: most of what German text holds.
      const auto& e = ersatz_[((b & 0x03) << 6) | (q[1] & 0x3F)];
      std::memcpy(ziel, e.text.data(), 8);
      ziel += e.laenge;
      return 2;
    }
    char32_t zeichen = 0;
    const std::size_t laenge = Utf8Lesen(q, ende, zeichen);
    if (laenge == 0 || !NumerischMoeglich(zeichen)) {
      // Not UTF-8, or a control that no reference stands for: it stays.
      const std::size_t n = std::max<std::size_t>(laenge, 1);
      std::memcpy(ziel, q, n);
      ziel += n;
      return n;
    }
    if (const Namen::Eintrag* name = namen->Von(zeichen)) {
      std::memcpy(ziel, name->text.data(), name->text.size());
      ziel += name->laenge;
    } else {
      ziel += Dezimal(zeichen, ziel);
    }
    return laenge;
  };

  // A short text, such as most runs of a page, is appended as it goes:
  // making room ahead would cost more than the conversion.
  if (text.size() < kKurz) {
    aus.resize(ab);
    auto kurz = [&](auto& ersetzen) {
      for (const unsigned char* lauf = anfang; lauf < ende;) {
        const unsigned char* q = lauf;
        while (q < ende && !Gesucht(*q, klammern)) ++q;
        aus.append(reinterpret_cast<const char*>(lauf), static_cast<std::size_t>(q - lauf));
        if (q == ende) break;
        char puffer[16];
        char* ziel = puffer;
        lauf = q + ersetzen(q, ziel);
        aus.append(puffer, static_cast<std::size_t>(ziel - puffer));
      }
    };
    if (utf8)
      kurz(utf8Zeichen);
    else
      kurz(einByte);
    return;
  }

  // What `aus` holds beyond `ab` is overwritten, so that a buffer reused
  // from block to block is not filled with zeros first. The room is checked
  // once a window and grown where a text needs more.
  auto platz = [&aus](char* ziel, std::size_t mehr) {
    const auto geschrieben = static_cast<std::size_t>(ziel - aus.data());
    if (aus.size() - geschrieben < mehr) aus.resize(geschrieben + mehr);
    return std::make_pair(aus.data() + geschrieben, aus.data() + aus.size());
  };
  auto [ziel, grenze] = platz(aus.data() + ab, text.size() + text.size() / 8 + kFensterRaum);

  auto durch = [&](auto& ersetzen) {
    const unsigned char* lauf = anfang;
#if defined(UMLAUTIX_ALLE_AVX2)
    if (KannAvx2())
      ziel = FensterAvx2(lauf, ende, ziel, grenze, klammern, ersetzen, platz);
    else
      ziel = Fenster<Sse2>(lauf, ende, ziel, grenze, klammern, ersetzen, platz);
#elif defined(UMLAUTIX_ALLE_SSE2)
    ziel = Fenster<Sse2>(lauf, ende, ziel, grenze, klammern, ersetzen, platz);
#else
    ziel = Fenster<Skalar>(lauf, ende, ziel, grenze, klammern, ersetzen, platz);
#endif
    ziel = platz(ziel, 10 * static_cast<std::size_t>(ende - lauf) + 16).first;
    while (lauf < ende) {
      if (Gesucht(*lauf, klammern)) {
        lauf += ersetzen(lauf, ziel);
      } else {
        *ziel++ = static_cast<char>(*lauf++);
      }
    }
  };
  if (utf8)
    durch(utf8Zeichen);
  else
    durch(einByte);
  aus.resize(static_cast<std::size_t>(ziel - aus.data()));
}

void Alle::Rueck(std::string_view text, Umgebung umgebung, std::string& aus,
                 std::string_view davor) const {
  const bool utf8 = kodierung_ == Kodierung::Utf8;
  const std::size_t anfang = aus.size();  // what is before belongs to no run of ours
  aus.reserve(aus.size() + text.size());
  std::size_t lauf = 0;
  for (std::size_t i = text.find('&'); i != std::string_view::npos; i = text.find('&', i)) {
    std::array<char32_t, 2> zeichen{};
    std::size_t anzahl = 0;
    const std::size_t laenge = Referenz(text, i, umgebung, zeichen, anzahl);
    if (laenge == 0) {
      ++i;
      continue;
    }
    char bytes[8];
    std::size_t n = 0;
    bool geht = true;
    for (std::size_t k = 0; k < anzahl && geht; ++k) {
      if (utf8) {
        n += Utf8(zeichen[k], bytes + n);
      } else {
        const int byte = InWindows1252(zeichen[k]);
        geht = byte >= 0;
        bytes[n++] = static_cast<char>(byte);
      }
    }
    aus.append(text, lauf, i - lauf);
    lauf = i;
    if (geht && umgebung != Umgebung::Klartext) {
      const std::string_view geschrieben = std::string_view(aus).substr(anfang);
      const bool offen = Offen(geschrieben, davor);
      const char vorher = Letztes(geschrieben, davor);
      for (std::size_t k = 0; k < anzahl && geht; ++k)
        geht = AufSeiteErlaubt(zeichen[k], umgebung, k == 0 ? vorher : '\0', k == 0 && offen);
    }
    if (geht) {
      aus.append(bytes, n);
      lauf = i + laenge;
    }
    // A reference that stays, stays whole: no shorter name within it is
    // decoded instead.
    i += laenge;
  }
  aus.append(text, lauf, std::string_view::npos);
}

namespace {

class AlleAufSeite final : public Umsetzer {
 public:
  AlleAufSeite(Liste liste, Kodierung kodierung)
      : alle_(liste, kodierung, false), rueck_(liste == Liste::Rueck), klammern_(liste == Liste::MitKlammer) {}

  std::size_t Umsetzen(std::string_view stueck, Lauf lauf, std::string& aus) override {
    const Umgebung umgebung = lauf.art == Art::WertDoppelt  ? Umgebung::WertDoppelt
                              : lauf.art == Art::WertEinfach ? Umgebung::WertEinfach
                              : lauf.art == Art::WertOhne    ? Umgebung::WertOhne
                                                             : Umgebung::Text;
    if (lauf.anfang) davor_.clear();
    const std::size_t halt = lauf.ende ? 0 : alle_.Rueckhalt(stueck, umgebung);
    const std::size_t anfang = aus.size();
    alle_.Umwandeln(stueck.substr(0, stueck.size() - halt), umgebung, aus, davor_);
    if (rueck_) {
      // The end of what the run wrote so far, for its next piece.
      const std::string_view neu = std::string_view(aus).substr(anfang);
      if (neu.size() >= kLaengsteReferenz) {
        davor_.assign(neu.substr(neu.size() - kLaengsteReferenz));
      } else {
        davor_ += neu;
        if (davor_.size() > kLaengsteReferenz) davor_.erase(0, davor_.size() - kLaengsteReferenz);
      }
    }
    return halt;
  }

  // Forward, a run depends on nothing before it, so a page can be read in
  // pieces on all cores. Backwards, whether a character may be decoded
  // depends on what the run wrote before it.
  std::unique_ptr<Umsetzer> Kopie() const override {
    if (rueck_) return nullptr;
    return std::make_unique<AlleAufSeite>(*this);
  }

  // Forward, the bytes that Gesucht looks at. Backwards, every piece adds
  // to what the run wrote before, which the next piece looks at.
  bool Wachen(Art art, Wache& wache) const override {
    if (rueck_) return false;
    wache = Wache{};
    wache.hoch = true;
    wache.zeichen[wache.anzahl++] = '&';
    if (klammern_ && (art == Art::Text || art == Art::RcDaten))
      for (const char c : {'"', '<', '>'}) wache.zeichen[wache.anzahl++] = c;
    return true;
  }

 private:
  Alle alle_;
  bool rueck_;
  bool klammern_;
  std::string davor_;
};

}  // namespace

std::unique_ptr<Umsetzer> AlleUmsetzer(Liste liste, Kodierung kodierung) {
  return std::make_unique<AlleAufSeite>(liste, kodierung);
}

}  // namespace umlautix::cli
