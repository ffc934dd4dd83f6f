#include "Umwandlung.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// UMLAUTIX_OHNE_SIMD forces the scalar path and UMLAUTIX_OHNE_AVX2 the SSE2
// one, so that they can be tested on machines that could do more.
#if !defined(UMLAUTIX_OHNE_SIMD) && defined(__SSE2__)
#define UMLAUTIX_SSE2 1
#include <emmintrin.h>
#if !defined(UMLAUTIX_OHNE_AVX2) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define UMLAUTIX_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace umlautix {

namespace {

// The bytes are Windows-1252, not UTF-8: one character, one byte.
constexpr Paar hinPaare[] = {
    {"&", "&amp;"},
    {"\xE4", "&auml;"},
    {"\xC4", "&Auml;"},
    {"\xF6", "&ouml;"},
    {"\xD6", "&Ouml;"},
    {"\xFC", "&uuml;"},
    {"\xDC", "&Uuml;"},
    {"\xDF", "&szlig;"},
    // Only in HinMitKlammerFolge:
    {"\"", "&quot;"},
    {"<", "&lt;"},
    {">", "&gt;"},
};
constexpr std::size_t hinOhneKlammerAnzahl = 8;

constexpr Paar rueckPaare[] = {
    {"&auml;", "\xE4"},
    {"&Auml;", "\xC4"},
    {"&ouml;", "\xF6"},
    {"&Ouml;", "\xD6"},
    {"&uuml;", "\xFC"},
    {"&Uuml;", "\xDC"},
    {"&szlig;", "\xDF"},
    {"&quot;", "\""},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&amp;", "&"},
};

}  // namespace

const Folge HinOhneKlammerFolge{hinPaare, hinOhneKlammerAnzahl};
const Folge HinMitKlammerFolge{hinPaare};
const Folge RueckFolge{rueckPaare};

// ---------------------------------------------------------------------------
// Step by step: the rule as it is defined.

std::string UmwandelnSchrittweise(std::string_view text, const Folge& liste) {
  std::string ergebnis(text);
  std::string naechstes;
  for (const Paar& paar : liste) {
    if (paar.suche.empty()) continue;
    std::size_t pos = ergebnis.find(paar.suche);
    if (pos == std::string::npos) continue;
    naechstes.clear();
    std::size_t rest = 0;
    while (pos != std::string::npos) {
      naechstes.append(ergebnis, rest, pos - rest);
      naechstes.append(paar.ersatz);
      rest = pos + paar.suche.size();
      pos = ergebnis.find(paar.suche, rest);
    }
    naechstes.append(ergebnis, rest, std::string::npos);
    ergebnis.swap(naechstes);
  }
  return ergebnis;
}

namespace {

// ---------------------------------------------------------------------------
// Why a single pass gives the same result as the steps one after another.
//
// Forward sequences: every search text is a single character, all of them
// different, and no replacement contains the search character of a *later*
// pair. Then every pair finds exactly the places where its character stood
// in the original, and each byte can be replaced on its own through a table.
// (That "&auml;" contains a "&" does no harm: the "&" pair has already run.)
//
// RueckFolge: every search text begins with '&', ends with ';' and has
// neither in between. An occurrence therefore reaches from a '&' to the next
// ';' with no other '&' in between and is fixed by its '&': occurrences of
// different pairs never overlap. Every replacement is non-empty and contains
// no character of a later pair's search text, so a replacement creates no
// new occurrence for later and removes none. The result is therefore: all
// occurrences in the original replaced at once -- exactly what a left-to-
// right pass does that checks at every '&' whether a search text begins
// there and then goes on behind the ';'. The "&" of "&amp;" is never looked
// at again, just as that pair is the last of the sequence.
//
// Both conditions are checked below at compile time.

constexpr bool enthaelt(std::string_view text, char zeichen) {
  for (char c : text)
    if (c == zeichen) return true;
  return false;
}

constexpr bool teilen(std::string_view a, std::string_view b) {
  for (char c : a)
    if (enthaelt(b, c)) return true;
  return false;
}

// The longest replacement of a forward sequence; it is written with one
// 8-byte store.
constexpr std::size_t maxHinErsatz = 8;

constexpr bool zeichenweiseErsetzbar(const Paar* paare, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (paare[i].suche.size() != 1 || paare[i].ersatz.size() > maxHinErsatz ||
        paare[i].ersatz.empty())
      return false;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (paare[i].suche == paare[j].suche) return false;
      if (enthaelt(paare[i].ersatz, paare[j].suche[0])) return false;
    }
  }
  return true;
}

constexpr bool referenzenOhneRueckwirkung(const Paar* paare, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view s = paare[i].suche;
    // At least one character between '&' and ';', at most 8 bytes, so that
    // the comparison fits into a machine word. The replacement is exactly
    // one character, so the result is never longer than the text.
    if (s.size() < 3 || s.size() > 8 || s.front() != '&' || s.back() != ';') return false;
    if (enthaelt(s.substr(1, s.size() - 2), '&') || enthaelt(s.substr(1, s.size() - 2), ';'))
      return false;
    if (paare[i].ersatz.size() != 1) return false;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (s == paare[j].suche) return false;
      if (teilen(paare[i].ersatz, paare[j].suche)) return false;
    }
  }
  return true;
}

static_assert(zeichenweiseErsetzbar(hinPaare, hinOhneKlammerAnzahl));
static_assert(zeichenweiseErsetzbar(hinPaare, std::size(hinPaare)));
static_assert(referenzenOhneRueckwirkung(rueckPaare, std::size(rueckPaare)));

// ---------------------------------------------------------------------------
// The result is written into one buffer from `ab` on. On large texts the
// first touch of every 4 KiB page (a page fault that the kernel fills with
// zeros) would otherwise cost more than the whole conversion, several times
// more in virtual machines. Huge pages turn that into a few faults. This is
// only a hint to the kernel; where it fails, everything stays correct, only
// slower.
void puffer(std::string& s, std::size_t ab, std::size_t laenge) {
  const std::size_t gesamt = ab + laenge;
  // A buffer that is large enough already is reused: for text that comes
  // piece by piece, that saves allocating and zeroing it each time.
  if (s.capacity() < gesamt) {
    std::string neu;
    neu.reserve(gesamt);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t grosseSeite = std::uintptr_t{2} << 20;
    if (gesamt >= 2 * grosseSeite) {
      const auto anfang = reinterpret_cast<std::uintptr_t>(&neu[0]);
      const std::uintptr_t von = (anfang + grosseSeite - 1) & ~(grosseSeite - 1);
      const std::uintptr_t bis = (anfang + gesamt) & ~(grosseSeite - 1);
      if (bis > von) madvise(reinterpret_cast<void*>(von), bis - von, MADV_HUGEPAGE);
    }
#endif
    neu.append(s, 0, ab);
    s.swap(neu);
  }
  s.resize(gesamt);
}

// ---------------------------------------------------------------------------
// Forward: byte by byte through a table.

struct ByteErsatz {
  std::array<unsigned char, 256> laenge{};  // 0: the byte stays
  std::array<std::array<char, maxHinErsatz>, 256> text{};
};

constexpr ByteErsatz baueByteErsatz(std::size_t n) {
  ByteErsatz t{};
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(hinPaare[i].suche[0]);
    t.laenge[b] = static_cast<unsigned char>(hinPaare[i].ersatz.size());
    for (std::size_t k = 0; k < hinPaare[i].ersatz.size(); ++k) t.text[b][k] = hinPaare[i].ersatz[k];
  }
  return t;
}

constexpr ByteErsatz ersatzOhneKlammer = baueByteErsatz(hinOhneKlammerAnzahl);
constexpr ByteErsatz ersatzMitKlammer = baueByteErsatz(std::size(hinPaare));

// In UTF-8 the lists' characters below 0x80 are single bytes as before;
// those above are U+00C0..U+00FF, written 0xC3 and then the code point less
// 0x40. Two tables: by the single byte, and by the byte after 0xC3.
constexpr unsigned char utf8Anfang = 0xC3;

struct Utf8Ersatz {
  ByteErsatz einzeln;
  ByteErsatz nachC3;
};

constexpr Utf8Ersatz baueUtf8Ersatz(const ByteErsatz& t) {
  Utf8Ersatz u{};
  for (unsigned b = 0; b < 0x80; ++b) {
    u.einzeln.laenge[b] = t.laenge[b];
    u.einzeln.text[b] = t.text[b];
  }
  for (unsigned b = 0x80; b < 0xC0; ++b) {
    u.nachC3.laenge[b] = t.laenge[b + 0x40];
    u.nachC3.text[b] = t.text[b + 0x40];
  }
  return u;
}

// Every character of the table is ASCII or has the lead byte 0xC3.
constexpr bool utf8Darstellbar(const ByteErsatz& t) {
  for (unsigned b = 0x80; b < 0xC0; ++b)
    if (t.laenge[b] != 0) return false;
  return true;
}
static_assert(utf8Darstellbar(ersatzMitKlammer));

constexpr Utf8Ersatz utf8OhneKlammer = baueUtf8Ersatz(ersatzOhneKlammer);
constexpr Utf8Ersatz utf8MitKlammer = baueUtf8Ersatz(ersatzMitKlammer);

// For the block test the search characters are gathered into groups: a byte
// b belongs to one when (b & maske) == wert. Characters that differ in one
// bit only (ae/Ae, < and >) cost one comparison instead of two. `mehr` is by
// how many bytes the replacement is longer than the character in
// Windows-1252. In UTF-8 a group above 0x80 is looked for in the byte after
// 0xC3 (wert less 0x40, which leaves the bit that maske may clear alone),
// and its replacement is longer than those two bytes by mehr - 1.
struct Gruppe {
  unsigned char maske;
  unsigned char wert;
  unsigned char mehr;
};

constexpr Gruppe gruppenOhneKlammer[] = {
    {0xDF, 0xC4, 5},  // Ae, ae
    {0xDF, 0xD6, 5},  // Oe, oe
    {0xDF, 0xDC, 5},  // Ue, ue
    {0xFF, 0xDF, 6},  // sz
    {0xFF, '&', 4},
};
constexpr Gruppe gruppenMitKlammer[] = {
    {0xDF, 0xC4, 5}, {0xDF, 0xD6, 5}, {0xDF, 0xDC, 5}, {0xFF, 0xDF, 6}, {0xFF, '&', 4},
    {0xFF, '"', 5},
    {0xFD, '<', 3},  // < and >
};

// The groups are chosen by hand; this checks that they hit exactly the
// table's characters, each at most once and with the right extra length.
// The write pass takes every non-ASCII byte as a candidate and asks only the
// groups with an ASCII value for ASCII bytes; that too must catch every byte
// to be replaced. In UTF-8 it takes 0xC3 and the ASCII groups.
template <std::size_t N>
constexpr bool gruppenPassen(const Gruppe (&gruppen)[N], const ByteErsatz& t, const Utf8Ersatz& u) {
  for (unsigned b = 0; b < 256; ++b) {
    unsigned treffer = 0, mehr = 0, trefferNachC3 = 0, mehrNachC3 = 0;
    bool kandidat = b >= 0x80;
    for (const Gruppe& g : gruppen) {
      if (g.wert >= 0x80 && (b & g.maske) == g.wert - 0x40u) {
        ++trefferNachC3;
        mehrNachC3 += g.mehr - 1u;
      }
      if ((b & g.maske) != g.wert) continue;
      ++treffer;
      mehr += g.mehr;
      if (g.wert < 0x80) kandidat = true;
    }
    const unsigned laenge = t.laenge[b];
    if (treffer > 1 || mehr != (laenge != 0 ? laenge - 1 : 0)) return false;
    if (laenge != 0 && !kandidat) return false;
    const unsigned laengeNachC3 = u.nachC3.laenge[b];
    if (trefferNachC3 > 1 || mehrNachC3 != (laengeNachC3 != 0 ? laengeNachC3 - 2 : 0)) return false;
    if (u.einzeln.laenge[b] != 0 && (b >= 0x80 || !kandidat)) return false;
  }
  return true;
}

static_assert(gruppenPassen(gruppenOhneKlammer, ersatzOhneKlammer, utf8OhneKlammer));
static_assert(gruppenPassen(gruppenMitKlammer, ersatzMitKlammer, utf8MitKlammer));

inline unsigned niedrigstesBit(std::uint64_t x) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(x));
#else
  unsigned i = 0;
  while ((x & 1u) == 0) {
    x >>= 1;
    ++i;
  }
  return i;
#endif
}

// Whether the '&' at p, inside `text`, stays by the caller's rule.
inline bool ampersandBleibt(const Umwandlungsweise& weise, std::string_view text, const unsigned char* p) {
  return weise.undBleibt != nullptr &&
         weise.undBleibt(text, static_cast<std::size_t>(reinterpret_cast<const char*>(p) - text.data()));
}

// Scalar, for the rest behind the SIMD part and for machines without SSE2.
std::size_t mehrlaengeSkalar(const unsigned char* p, const unsigned char* ende,
                             const ByteErsatz& t) {
  std::size_t mehr = 0;
  for (; p < ende; ++p) {
    const unsigned laenge = t.laenge[*p];
    if (laenge != 0) mehr += laenge - 1;
  }
  return mehr;
}

char* ersetzeSkalar(const unsigned char* p, const unsigned char* ende, char* ziel,
                    const ByteErsatz& t, std::string_view text, const Umwandlungsweise& weise) {
  const unsigned char* lauf = p;
  for (; p < ende; ++p) {
    const unsigned laenge = t.laenge[*p];
    if (laenge == 0 || (*p == '&' && ampersandBleibt(weise, text, p))) continue;
    const auto stueck = static_cast<std::size_t>(p - lauf);
    std::memcpy(ziel, lauf, stueck);
    ziel += stueck;
    std::memcpy(ziel, t.text[*p].data(), laenge);
    ziel += laenge;
    lauf = p + 1;
  }
  const auto stueck = static_cast<std::size_t>(ende - lauf);
  std::memcpy(ziel, lauf, stueck);
  return ziel + stueck;
}

// A byte after 0xC3 is never 0xC3 itself nor ASCII, so no byte belongs to
// two characters and the count need not know where the one before ended.
std::size_t mehrlaengeUtf8Skalar(const unsigned char* p, const unsigned char* ende,
                                 const Utf8Ersatz& u) {
  std::size_t mehr = 0;
  for (; p < ende; ++p) {
    if (*p == utf8Anfang && ende - p >= 2) {
      const unsigned laenge = u.nachC3.laenge[p[1]];
      if (laenge != 0) mehr += laenge - 2;
    } else {
      const unsigned laenge = u.einzeln.laenge[*p];
      if (laenge != 0) mehr += laenge - 1;
    }
  }
  return mehr;
}

char* ersetzeUtf8Skalar(const unsigned char* p, const unsigned char* ende, char* ziel,
                        const Utf8Ersatz& u, std::string_view text, const Umwandlungsweise& weise) {
  const unsigned char* lauf = p;
  while (p < ende) {
    const bool zwei = *p == utf8Anfang && ende - p >= 2;
    const unsigned char b = zwei ? p[1] : *p;
    const ByteErsatz& t = zwei ? u.nachC3 : u.einzeln;
    const unsigned laenge = t.laenge[b];
    if (laenge == 0 || (b == '&' && ampersandBleibt(weise, text, p))) {
      ++p;
      continue;
    }
    const auto stueck = static_cast<std::size_t>(p - lauf);
    std::memcpy(ziel, lauf, stueck);
    ziel += stueck;
    std::memcpy(ziel, t.text[b].data(), laenge);
    ziel += laenge;
    p += zwei ? 2 : 1;
    lauf = p;
  }
  const auto stueck = static_cast<std::size_t>(ende - lauf);
  std::memcpy(ziel, lauf, stueck);
  return ziel + stueck;
}

// ---------------------------------------------------------------------------
// Backward: at every '&', see whether a known reference begins there.

// The slot behind the pairs for "no reference": a '&' that stays.
constexpr std::size_t keineReferenz = std::size(rueckPaare);

struct Referenzen {
  // For each byte after '&', the (at most two) pairs whose name begins with it.
  std::array<std::array<unsigned char, 2>, 256> kandidaten{};
  // Search text and mask padded to 8 bytes, so that a comparison is one
  // word comparison.
  std::array<std::array<unsigned char, 8>, keineReferenz + 1> muster{};
  std::array<std::array<unsigned char, 8>, keineReferenz + 1> maske{};
  std::array<unsigned char, keineReferenz + 1> laenge{};
  std::array<char, keineReferenz + 1> ersatz{};
  // The replacement in UTF-8: one or two bytes.
  std::array<std::array<char, 2>, keineReferenz + 1> utf8{};
  std::array<unsigned char, keineReferenz + 1> utf8Laenge{};
  bool hoechstensZweiJeAnfang = true;
};

constexpr Referenzen baueReferenzen() {
  Referenzen r{};
  const auto keine = static_cast<unsigned char>(keineReferenz);
  for (auto& k : r.kandidaten) k = {keine, keine};
  for (std::size_t i = 0; i < keineReferenz; ++i) {
    const std::string_view s = rueckPaare[i].suche;
    auto& k = r.kandidaten[static_cast<unsigned char>(s[1])];
    if (k[0] == keine)
      k[0] = static_cast<unsigned char>(i);
    else if (k[1] == keine)
      k[1] = static_cast<unsigned char>(i);
    else
      r.hoechstensZweiJeAnfang = false;
    for (std::size_t b = 0; b < s.size(); ++b) {
      r.muster[i][b] = static_cast<unsigned char>(s[b]);
      r.maske[i][b] = 0xFF;
    }
    r.laenge[i] = static_cast<unsigned char>(s.size());
    r.ersatz[i] = rueckPaare[i].ersatz[0];
  }
  // Mask 0 and a non-zero pattern: matches no word.
  r.muster[keineReferenz][0] = 1;
  r.laenge[keineReferenz] = 1;
  r.ersatz[keineReferenz] = '&';
  for (std::size_t i = 0; i <= keineReferenz; ++i) {
    const auto zeichen = static_cast<unsigned char>(r.ersatz[i]);
    if (zeichen < 0x80) {
      r.utf8[i] = {r.ersatz[i], 0};
      r.utf8Laenge[i] = 1;
    } else {
      r.utf8[i] = {static_cast<char>(0xC0 | (zeichen >> 6)), static_cast<char>(0x80 | (zeichen & 0x3F))};
      r.utf8Laenge[i] = 2;
    }
  }
  return r;
}

constexpr Referenzen referenzen = baueReferenzen();
static_assert(referenzen.hoechstensZweiJeAnfang);

// A reference has at least four bytes and becomes at most two, so that the
// result up to any point of the text is never longer than the text, in
// either encoding.
constexpr bool rueckKuerzt() {
  for (std::size_t i = 0; i <= keineReferenz; ++i)
    if (referenzen.utf8Laenge[i] > referenzen.laenge[i]) return false;
  return true;
}
static_assert(rueckKuerzt());

inline std::uint64_t wort(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// `p` points at a '&' with at least 7 readable bytes behind it. Returns the
// index of the recognised pair or keineReferenz. Branch-free, because with
// densely set references there is hardly any predicting which comes next.
inline std::size_t erkenneWort(const unsigned char* p) {
  const auto& k = referenzen.kandidaten[p[1]];
  const std::uint64_t w = wort(p);
  const bool erste = (w & wort(referenzen.maske[k[0]].data())) == wort(referenzen.muster[k[0]].data());
  const bool zweite = (w & wort(referenzen.maske[k[1]].data())) == wort(referenzen.muster[k[1]].data());
  return erste ? k[0] : zweite ? k[1] : keineReferenz;
}

// Like erkenneWort, but assuming nothing about what lies behind `p`.
inline std::size_t erkenneRand(const unsigned char* p, const unsigned char* ende) {
  if (ende - p < 2) return keineReferenz;
  for (const unsigned char i : referenzen.kandidaten[p[1]]) {
    const unsigned laenge = referenzen.laenge[i];
    if (i != keineReferenz && static_cast<std::size_t>(ende - p) >= laenge &&
        std::memcmp(p, referenzen.muster[i].data(), laenge) == 0)
      return i;
  }
  return keineReferenz;
}

// Writes the character of pair r. With `ganzesWort` both bytes of a UTF-8
// replacement are stored whatever its length, which saves a branch where
// the byte behind may be overwritten.
template <bool Utf8, bool ganzesWort>
inline char* schreibeZeichen(char* ziel, std::size_t r) {
  if constexpr (!Utf8) {
    *ziel = referenzen.ersatz[r];
    return ziel + 1;
  } else {
    std::memcpy(ziel, referenzen.utf8[r].data(), ganzesWort ? 2 : referenzen.utf8Laenge[r]);
    return ziel + referenzen.utf8Laenge[r];
  }
}

// Scalar from `p`, with memchr from '&' to '&'.
template <bool Utf8>
char* rueckSkalar(const unsigned char* p, const unsigned char* ende, char* ziel) {
  while (p < ende) {
    const auto* und = static_cast<const unsigned char*>(
        std::memchr(p, '&', static_cast<std::size_t>(ende - p)));
    if (und == nullptr) break;
    const auto stueck = static_cast<std::size_t>(und - p);
    std::memcpy(ziel, p, stueck);
    ziel += stueck;
    const std::size_t r = ende - und >= 8 ? erkenneWort(und) : erkenneRand(und, ende);
    ziel = schreibeZeichen<Utf8, false>(ziel, r);
    p = und + referenzen.laenge[r];
  }
  const auto stueck = static_cast<std::size_t>(ende - p);
  std::memcpy(ziel, p, stueck);
  return ziel + stueck;
}

// ---------------------------------------------------------------------------
// SIMD

#if defined(__GNUC__)
#define UMLAUTIX_EINBETTEN inline __attribute__((always_inline))
#else
#define UMLAUTIX_EINBETTEN inline
#endif

// Without vector registers the kernels below run only their scalar part.
struct Skalar {};

template <class S>
constexpr bool mitSimd = !std::is_same_v<S, Skalar>;

#ifdef UMLAUTIX_SSE2

// The kernels are written once and compiled for SSE2 (present on every
// x86-64) and, where the processor has it, for AVX2. The counting pass above
// all is pure arithmetic and gets much faster with registers twice as wide.
struct Sse2 {
  using V = __m128i;
  static constexpr unsigned breite = 16;
  static V lade(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void speichere(char* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V alle(unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); }
  static V null() { return _mm_setzero_si128(); }
  static V gleich(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V und(V a, V b) { return _mm_and_si128(a, b); }
  static V oder(V a, V b) { return _mm_or_si128(a, b); }
  static V plus8(V a, V b) { return _mm_add_epi8(a, b); }
  static V plus64(V a, V b) { return _mm_add_epi64(a, b); }
  // Sum of each 8 bytes as a 64-bit number.
  static V summe8(V v) { return _mm_sad_epu8(v, _mm_setzero_si128()); }
  static std::uint64_t summe64(V v) {
    alignas(16) std::uint64_t teile[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(teile), v);
    return teile[0] + teile[1];
  }
  static std::uint64_t bits(V v) { return static_cast<std::uint16_t>(_mm_movemask_epi8(v)); }
};

#if defined(UMLAUTIX_AVX2)
#define UMLAUTIX_MIT_AVX2 __attribute__((target("avx2")))
struct Avx2 {
  using V = __m256i;
  static constexpr unsigned breite = 32;
  UMLAUTIX_MIT_AVX2 static V lade(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  UMLAUTIX_MIT_AVX2 static void speichere(char* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  UMLAUTIX_MIT_AVX2 static V alle(unsigned char b) { return _mm256_set1_epi8(static_cast<char>(b)); }
  UMLAUTIX_MIT_AVX2 static V null() { return _mm256_setzero_si256(); }
  UMLAUTIX_MIT_AVX2 static V gleich(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  UMLAUTIX_MIT_AVX2 static V und(V a, V b) { return _mm256_and_si256(a, b); }
  UMLAUTIX_MIT_AVX2 static V oder(V a, V b) { return _mm256_or_si256(a, b); }
  UMLAUTIX_MIT_AVX2 static V plus8(V a, V b) { return _mm256_add_epi8(a, b); }
  UMLAUTIX_MIT_AVX2 static V plus64(V a, V b) { return _mm256_add_epi64(a, b); }
  UMLAUTIX_MIT_AVX2 static V summe8(V v) { return _mm256_sad_epu8(v, _mm256_setzero_si256()); }
  UMLAUTIX_MIT_AVX2 static std::uint64_t summe64(V v) {
    alignas(32) std::uint64_t teile[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(teile), v);
    return teile[0] + teile[1] + teile[2] + teile[3];
  }
  UMLAUTIX_MIT_AVX2 static std::uint64_t bits(V v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
  }
};
#endif

// GCC warns that 32-byte values would be returned differently without AVX.
// The kernels have internal linkage and are always inlined whole into a
// function with the matching instruction set; no call goes through that
// interface. No pop, because GCC emits some of these warnings only at the
// end of the file.
#if defined(UMLAUTIX_AVX2)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#endif

// Every byte that belongs to the group becomes 0xFF.
template <class S, unsigned char Maske, unsigned char Wert>
UMLAUTIX_EINBETTEN typename S::V trifft(const typename S::V& v) {
  if constexpr (Maske == 0xFF)
    return S::gleich(v, S::alle(Wert));
  else
    return S::gleich(S::und(v, S::alle(Maske)), S::alle(Wert));
}

// For each byte the extra length of its replacement, 0 where it stays.
template <class S, const auto& G, std::size_t... I>
UMLAUTIX_EINBETTEN typename S::V mehrlaenge(const typename S::V& v, std::index_sequence<I...>) {
  typename S::V r = S::null();
  ((r = S::oder(r, S::und(trifft<S, G[I].maske, G[I].wert>(v), S::alle(G[I].mehr)))), ...);
  return r;
}

// The high bit set where the byte might be replaced: every non-ASCII byte
// and the ASCII groups. Non-ASCII without a replacement (such as e acute) is
// rare in German text and is sorted out through the table in the write
// pass; in return the comparisons for the umlauts are saved here.
template <class S, const auto& G, std::size_t... I>
UMLAUTIX_EINBETTEN typename S::V kandidaten(const typename S::V& v, std::index_sequence<I...>) {
  typename S::V r = v;
  ((r = G[I].wert < 0x80 ? S::oder(r, trifft<S, G[I].maske, G[I].wert>(v)) : r), ...);
  return r;
}

// The work is done in windows of 64 bytes, that is 64 / breite registers.
template <class S>
constexpr auto register64 = std::make_index_sequence<64 / S::breite>{};

template <class S, const auto& G, std::size_t... K>
UMLAUTIX_EINBETTEN typename S::V mehrlaenge64(const unsigned char* p, std::index_sequence<K...>) {
  constexpr auto gruppen = std::make_index_sequence<std::size(G)>{};
  // Adding bytewise is safe: at most 6 per byte, in at most four
  // registers.
  typename S::V r = S::null();
  ((r = S::plus8(r, mehrlaenge<S, G>(S::lade(p + K * S::breite), gruppen))), ...);
  return S::summe8(r);
}

template <class S, const auto& G, std::size_t... K>
UMLAUTIX_EINBETTEN std::uint64_t kandidaten64(const unsigned char* p, std::index_sequence<K...>) {
  constexpr auto gruppen = std::make_index_sequence<std::size(G)>{};
  return ((S::bits(kandidaten<S, G>(S::lade(p + K * S::breite), gruppen)) << (K * S::breite)) | ...);
}

template <class S, std::size_t... K>
UMLAUTIX_EINBETTEN void kopiere64(char* ziel, const unsigned char* p, std::index_sequence<K...>) {
  (S::speichere(ziel + K * S::breite, S::lade(p + K * S::breite)), ...);
}

// UTF-8: for each byte the extra length of the character that begins there.
// `danach` holds the bytes one further on, where the groups above 0x80 are
// looked for behind a 0xC3.
template <class S, const auto& G, std::size_t I>
UMLAUTIX_EINBETTEN void sammleUtf8(typename S::V& einzeln, typename S::V& nachC3,
                                   const typename S::V& v, const typename S::V& danach) {
  constexpr Gruppe g = G[I];
  if constexpr (g.wert < 0x80)
    einzeln = S::oder(einzeln, S::und(trifft<S, g.maske, g.wert>(v), S::alle(g.mehr)));
  else
    nachC3 = S::oder(nachC3, S::und(trifft<S, g.maske, static_cast<unsigned char>(g.wert - 0x40)>(danach),
                                    S::alle(static_cast<unsigned char>(g.mehr - 1))));
}

template <class S, const auto& G, std::size_t... I>
UMLAUTIX_EINBETTEN typename S::V mehrlaengeUtf8(const typename S::V& v, const typename S::V& danach,
                                                std::index_sequence<I...>) {
  typename S::V einzeln = S::null(), nachC3 = S::null();
  (sammleUtf8<S, G, I>(einzeln, nachC3, v, danach), ...);
  return S::oder(einzeln, S::und(nachC3, S::gleich(v, S::alle(utf8Anfang))));
}

// The high bit set at every 0xC3 and where an ASCII group hits.
template <class S, const auto& G, std::size_t... I>
UMLAUTIX_EINBETTEN typename S::V kandidatenUtf8(const typename S::V& v, std::index_sequence<I...>) {
  typename S::V r = S::gleich(v, S::alle(utf8Anfang));
  ((r = G[I].wert < 0x80 ? S::oder(r, trifft<S, G[I].maske, G[I].wert>(v)) : r), ...);
  return r;
}

// Reads one byte beyond the window.
template <class S, const auto& G, std::size_t... K>
UMLAUTIX_EINBETTEN typename S::V mehrlaengeUtf8_64(const unsigned char* p, std::index_sequence<K...>) {
  constexpr auto gruppen = std::make_index_sequence<std::size(G)>{};
  typename S::V r = S::null();
  ((r = S::plus8(r, mehrlaengeUtf8<S, G>(S::lade(p + K * S::breite), S::lade(p + K * S::breite + 1),
                                          gruppen))),
   ...);
  return S::summe8(r);
}

template <class S, const auto& G, std::size_t... K>
UMLAUTIX_EINBETTEN std::uint64_t kandidatenUtf8_64(const unsigned char* p, std::index_sequence<K...>) {
  constexpr auto gruppen = std::make_index_sequence<std::size(G)>{};
  return ((S::bits(kandidatenUtf8<S, G>(S::lade(p + K * S::breite), gruppen)) << (K * S::breite)) | ...);
}

// ---------------------------------------------------------------------------
// The kernels. Each writes from ergebnis[ab] on and leaves ergebnis ending
// with the result.

template <class S, const auto& G, const ByteErsatz& T, bool mitBleibt>
UMLAUTIX_EINBETTEN void hinKern(std::string_view text, const Umwandlungsweise& weise,
                                std::string& ergebnis, std::size_t ab) {
  const auto* anfang = reinterpret_cast<const unsigned char*>(text.data());
  const auto* ende = anfang + text.size();

  // First pass: only count, so that the result is allocated exactly once.
  // An '&' that stays is counted as if it were replaced; the buffer is cut
  // to size at the end.
  const unsigned char* p = anfang;
  std::size_t mehr = 0;
  if constexpr (mitSimd<S>) {
    typename S::V summe = S::null();
    for (; ende - p >= 64; p += 64) summe = S::plus64(summe, mehrlaenge64<S, G>(p, register64<S>));
    mehr = static_cast<std::size_t>(S::summe64(summe));
  }
  mehr += mehrlaengeSkalar(p, ende, T);

  puffer(ergebnis, ab, text.size() + mehr);
  char* ziel = &ergebnis[ab];

  // Second pass. Before each hit the piece in front of it is written with a
  // whole window, but the output only advances by the piece's length; the
  // next write overwrites the overhang. That saves a branch per piece
  // length. As long as 128 input bytes follow, the reads stay inside the
  // text and, because no byte gets shorter, the writes inside the result.
  p = anfang;
  if constexpr (mitSimd<S>) {
    for (; ende - p >= 128; p += 64) {
      std::uint64_t maske = kandidaten64<S, G>(p, register64<S>);
      unsigned start = 0;
      while (maske != 0) {
        const unsigned i = niedrigstesBit(maske);
        maske &= maske - 1;
        const unsigned char b = p[i];
        const unsigned laenge = T.laenge[b];
        if (laenge == 0 || (mitBleibt && b == '&' && ampersandBleibt(weise, text, p + i))) continue;
        kopiere64<S>(ziel, p + start, register64<S>);
        ziel += i - start;
        std::memcpy(ziel, T.text[b].data(), maxHinErsatz);
        ziel += laenge;
        start = i + 1;
      }
      kopiere64<S>(ziel, p + start, register64<S>);
      ziel += 64 - start;
    }
  }
  ziel = ersetzeSkalar(p, ende, ziel, T, text, weise);
  assert(weise.undBleibt != nullptr || ziel == ergebnis.data() + ergebnis.size());
  ergebnis.resize(static_cast<std::size_t>(ziel - ergebnis.data()));
}

// As hinKern, for UTF-8: the candidates are 0xC3 and the ASCII groups, and
// a character whose second byte lies behind the window moves the next
// window on past it.
template <class S, const auto& G, const Utf8Ersatz& U, bool mitBleibt>
UMLAUTIX_EINBETTEN void hinUtf8Kern(std::string_view text, const Umwandlungsweise& weise,
                                    std::string& ergebnis, std::size_t ab) {
  const auto* anfang = reinterpret_cast<const unsigned char*>(text.data());
  const auto* ende = anfang + text.size();

  const unsigned char* p = anfang;
  std::size_t mehr = 0;
  if constexpr (mitSimd<S>) {
    typename S::V summe = S::null();
    for (; ende - p > 64; p += 64) summe = S::plus64(summe, mehrlaengeUtf8_64<S, G>(p, register64<S>));
    mehr = static_cast<std::size_t>(S::summe64(summe));
  }
  mehr += mehrlaengeUtf8Skalar(p, ende, U);

  puffer(ergebnis, ab, text.size() + mehr);
  char* ziel = &ergebnis[ab];

  p = anfang;
  if constexpr (mitSimd<S>) {
    while (ende - p >= 128) {
      std::uint64_t maske = kandidatenUtf8_64<S, G>(p, register64<S>);
      unsigned start = 0;
      while (maske != 0) {
        const unsigned i = niedrigstesBit(maske);
        maske &= maske - 1;
        const bool zwei = p[i] == utf8Anfang;
        const unsigned char b = p[i + zwei];
        const ByteErsatz& t = zwei ? U.nachC3 : U.einzeln;
        const unsigned laenge = t.laenge[b];
        if (laenge == 0 || (mitBleibt && b == '&' && ampersandBleibt(weise, text, p + i))) continue;
        kopiere64<S>(ziel, p + start, register64<S>);
        ziel += i - start;
        std::memcpy(ziel, t.text[b].data(), maxHinErsatz);
        ziel += laenge;
        start = i + 1 + zwei;
      }
      if (start <= 64) {
        kopiere64<S>(ziel, p + start, register64<S>);
        ziel += 64 - start;
        p += 64;
      } else {
        p += start;
      }
    }
  }
  ziel = ersetzeUtf8Skalar(p, ende, ziel, U, text, weise);
  assert(weise.undBleibt != nullptr || ziel == ergebnis.data() + ergebnis.size());
  ergebnis.resize(static_cast<std::size_t>(ziel - ergebnis.data()));
}

template <class S, std::size_t... K>
UMLAUTIX_EINBETTEN std::uint64_t undBits64(const unsigned char* p, std::index_sequence<K...>) {
  return ((S::bits(S::gleich(S::lade(p + K * S::breite), S::alle('&'))) << (K * S::breite)) | ...);
}

template <class S, bool Utf8>
UMLAUTIX_EINBETTEN void rueckKern(std::string_view text, std::string& ergebnis, std::size_t ab) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* ende = p + text.size();
  // Every replacement shortens, so the input's length is enough; at the end
  // the result is only truncated, which allocates nothing.
  puffer(ergebnis, ab, text.size());
  char* const anfang = &ergebnis[ab];
  char* ziel = anfang;

  // Windows as in the forward direction. A reference may reach past the
  // window's end; then the next window begins behind it. With 128 bytes
  // ahead all reads stay inside the text, and because the result up to any
  // point is never longer than the input, all writes stay in the buffer.
  if constexpr (mitSimd<S>) {
    while (ende - p >= 128) {
      std::uint64_t maske = undBits64<S>(p, register64<S>);
      unsigned start = 0;
      while (maske != 0) {
        const unsigned i = niedrigstesBit(maske);
        kopiere64<S>(ziel, p + start, register64<S>);
        ziel += i - start;
        const std::size_t r = erkenneWort(p + i);
        ziel = schreibeZeichen<Utf8, true>(ziel, r);
        start = i + referenzen.laenge[r];
        // A reference holds no '&'; the search goes on behind it.
        maske = start < 64 ? maske & (~std::uint64_t{0} << start) : 0;
      }
      if (start < 64) {
        kopiere64<S>(ziel, p + start, register64<S>);
        ziel += 64 - start;
        p += 64;
      } else {
        p += start;
      }
    }
  }
  ziel = rueckSkalar<Utf8>(p, ende, ziel);
  ergebnis.resize(ab + static_cast<std::size_t>(ziel - anfang));
}

enum class Art { HinOhneKlammer, HinMitKlammer, Rueck };

// The forward kernels in their four forms: UTF-8 or not, with '&' that
// stay or without, where not even the test for it is left in the loop.
template <class S, const auto& G, const ByteErsatz& T, const Utf8Ersatz& U>
UMLAUTIX_EINBETTEN void hin(std::string_view text, const Umwandlungsweise& weise, std::string& ergebnis,
                            std::size_t ab) {
  if (weise.utf8) {
    if (weise.undBleibt) return hinUtf8Kern<S, G, U, true>(text, weise, ergebnis, ab);
    return hinUtf8Kern<S, G, U, false>(text, weise, ergebnis, ab);
  }
  if (weise.undBleibt) return hinKern<S, G, T, true>(text, weise, ergebnis, ab);
  return hinKern<S, G, T, false>(text, weise, ergebnis, ab);
}

template <class S>
UMLAUTIX_EINBETTEN void kern(Art art, std::string_view text, const Umwandlungsweise& weise,
                             std::string& ergebnis, std::size_t ab) {
  switch (art) {
    case Art::HinOhneKlammer:
      return hin<S, gruppenOhneKlammer, ersatzOhneKlammer, utf8OhneKlammer>(text, weise, ergebnis, ab);
    case Art::HinMitKlammer:
      return hin<S, gruppenMitKlammer, ersatzMitKlammer, utf8MitKlammer>(text, weise, ergebnis, ab);
    case Art::Rueck:
      if (weise.utf8) return rueckKern<S, true>(text, ergebnis, ab);
      return rueckKern<S, false>(text, ergebnis, ab);
  }
}

#if defined(UMLAUTIX_SSE2)
void kernSse2(Art art, std::string_view text, const Umwandlungsweise& weise, std::string& ergebnis,
              std::size_t ab) {
  kern<Sse2>(art, text, weise, ergebnis, ab);
}
#endif

#if defined(UMLAUTIX_AVX2)
UMLAUTIX_MIT_AVX2 void kernAvx2(Art art, std::string_view text, const Umwandlungsweise& weise,
                                std::string& ergebnis, std::size_t ab) {
  kern<Avx2>(art, text, weise, ergebnis, ab);
}

bool kannAvx2() {
  static const bool kann = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return kann;
}
#endif

void umwandelnMit(Art art, std::string_view text, const Umwandlungsweise& weise,
                  std::string& ergebnis, std::size_t ab) {
  // An empty view may point nowhere, and not even an empty copy may be
  // made from nowhere.
  if (text.empty()) {
    ergebnis.resize(ab);
    return;
  }
#if defined(UMLAUTIX_AVX2)
  if (kannAvx2()) return kernAvx2(art, text, weise, ergebnis, ab);
#endif
#if defined(UMLAUTIX_SSE2)
  kernSse2(art, text, weise, ergebnis, ab);
#else
  kern<Skalar>(art, text, weise, ergebnis, ab);
#endif
}

std::optional<Art> eingebaut(const Folge& liste) {
  const auto ist = [&](const Folge& f) { return liste.begin() == f.begin() && liste.size() == f.size(); };
  if (ist(HinOhneKlammerFolge)) return Art::HinOhneKlammer;
  if (ist(HinMitKlammerFolge)) return Art::HinMitKlammer;
  if (ist(RueckFolge)) return Art::Rueck;
  return std::nullopt;
}

}  // namespace

void Umwandeln(std::string_view text, const Folge& liste, std::string& ergebnis) {
  if (const std::optional<Art> art = eingebaut(liste))
    umwandelnMit(*art, text, {}, ergebnis, 0);
  else
    ergebnis = UmwandelnSchrittweise(text, liste);
}

void Umwandeln(std::string_view text, const Folge& liste, const Umwandlungsweise& weise,
               std::string& ergebnis, std::size_t ab) {
  const std::optional<Art> art = eingebaut(liste);
  if (!art) throw std::invalid_argument("Umwandeln: nur die eingebauten Folgen kennen UTF-8 und Referenzen");
  assert(ab <= ergebnis.size());
  umwandelnMit(*art, text, weise, ergebnis, ab);
}

std::string Umwandeln(std::string_view text, const Folge& liste) {
  std::string ergebnis;
  Umwandeln(text, liste, ergebnis);
  return ergebnis;
}

}  // namespace umlautix
