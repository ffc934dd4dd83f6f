#include "Listenumsetzer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Entitaeten.h"
#include "Umwandlung.h"

namespace umlautix::cli {
namespace {

bool IstZiffer(char c) { return c >= '0' && c <= '9'; }
bool IstHexZiffer(char c) { return IstZiffer(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IstAlnum(char c) { return IstZiffer(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IstText(Art art) { return art == Art::Text || art == Art::RcDaten; }

// Whether a browser decodes a reference at the "&" before `nach`. `nach`
// reaches at least as far as the decision needs, or to the end of the
// run: what follows a run is never a letter, a digit or "=".
bool Dekodiert(std::string_view nach, bool imWert) {
  if (!nach.empty() && nach[0] == '#') {
    std::size_t k = 1;
    const bool hex = k < nach.size() && (nach[k] == 'x' || nach[k] == 'X');
    if (hex) ++k;
    return k < nach.size() && (hex ? IstHexZiffer(nach[k]) : IstZiffer(nach[k]));
  }
  // The one that pages are full of.
  if (nach.substr(0, 4) == "amp;") return true;
  const Entitaet* treffer = nullptr;
  const std::size_t laenge = BenannteReferenz(nach, &treffer);
  if (laenge == 0) return false;
  // An old name without ";" in an attribute value stays as it is when a
  // letter, digit or "=" follows, so that query strings keep their "&".
  if (!imWert || treffer->name.back() == ';' || laenge >= nach.size()) return true;
  return !IstAlnum(nach[laenge]) && nach[laenge] != '=';
}

// Bit k is set when byte k of the 16 at p may need a look: not ASCII, an
// "&", or with " < > one of these.
std::uint32_t Verdaechtig(const char* p, bool klammern) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i t = _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
  if (klammern)
    t = _mm_or_si128(_mm_or_si128(t, _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(t));
#else
  std::uint32_t t = 0;
  for (unsigned k = 0; k < 16; ++k) {
    const char c = p[k];
    const bool verdaechtig = (c & 0x80) != 0 || c == '&' || (klammern && (c == '"' || c == '<' || c == '>'));
    t |= static_cast<std::uint32_t>(verdaechtig) << k;
  }
  return t;
#endif
}

// Copies 16 bytes; the caller has room for them.
void Kopie16(char* nach, const char* von) { std::memcpy(nach, von, 16); }

// The last bytes of a run, fewer than 16, into a buffer of 16 without a
// call to memcpy: runs are short, and most end in such a tail.
void Rest(char* nach, const char* von, std::size_t anzahl) {
  if (anzahl >= 8) {
    std::memcpy(nach, von, 8);
    std::memcpy(nach + anzahl - 8, von + anzahl - 8, 8);
  } else if (anzahl >= 4) {
    std::memcpy(nach, von, 4);
    std::memcpy(nach + anzahl - 4, von + anzahl - 4, 4);
  } else {
    for (std::size_t k = 0; k < anzahl; ++k) nach[k] = von[k];
  }
}

void Utf8Anhaengen(unsigned char zeichen, std::string& aus) {
  if (zeichen < 0x80) {
    aus += static_cast<char>(zeichen);
  } else {
    aus += static_cast<char>(0xC0 | (zeichen >> 6));
    aus += static_cast<char>(0x80 | (zeichen & 0x3F));
  }
}

class Listen final : public Umsetzer {
 public:
  Listen(Liste liste, Kodierung kodierung)
      : rueck_(liste == Liste::Rueck),
        klammern_(liste == Liste::MitKlammer),
        utf8_(kodierung == Kodierung::Utf8) {
    if (rueck_) {
      for (const Paar& paar : RueckFolge)
        if (std::strchr("&<>", paar.ersatz[0]) == nullptr) rueckPaare_[rueckAnzahl_++] = paar;
      return;
    }
    // The references of the characters, by their Windows-1252 byte, which
    // is also their code point.
    const Folge& folge = liste == Liste::MitKlammer ? HinMitKlammerFolge : HinOhneKlammerFolge;
    for (const Paar& paar : folge) {
      const auto zeichen = static_cast<unsigned char>(paar.suche[0]);
      std::memcpy(ersatz_[zeichen].bytes, paar.ersatz.data(), paar.ersatz.size());
      ersatz_[zeichen].laenge = static_cast<std::uint8_t>(paar.ersatz.size());
      // " < > only where they are text: in a value they are its characters.
      const bool markup = zeichen == '"' || zeichen == '<' || zeichen == '>';
      const unsigned char byte = utf8_ && zeichen >= 0x80 ? 0xC3 : zeichen;
      imText_[byte] = true;
      imWert_[byte] = !markup;
    }
  }

  std::unique_ptr<Umsetzer> Kopie() const override { return std::make_unique<Listen>(*this); }

  // The bytes that Verdaechtig looks at, or only "&" on the way back.
  bool Wachen(Art art, Wache& wache) const override {
    wache = Wache{};
    wache.zeichen[wache.anzahl++] = '&';
    if (rueck_) return true;
    wache.hoch = true;
    if (klammern_ && IstText(art))
      for (const char c : {'"', '<', '>'}) wache.zeichen[wache.anzahl++] = c;
    return true;
  }

  // A whole run forward, by far the most common call, takes the short way:
  // the frame that pieces of a run and the way back need costs more than
  // most runs.
  std::size_t Umsetzen(std::string_view stueck, Lauf lauf, std::string& aus) override {
    if (!lauf.ende || rueck_) return Zerlegen(stueck, lauf, aus);
    MitErsatz(stueck, lauf.art, aus);
    return 0;
  }

 private:
  // A run that goes on in the next piece, and the way back.
  __attribute__((noinline)) std::size_t Zerlegen(std::string_view stueck, Lauf lauf, std::string& aus) {
    const std::size_t halt = lauf.ende ? 0 : Rueckhalt(stueck);
    const std::string_view teil(stueck.data(), stueck.size() - halt);
    if (rueck_)
      Rueck(teil, lauf, aus);
    else
      MitErsatz(teil, lauf.art, aus);
    return halt;
  }

  // "&" opens everything that can span bytes here, and no reference holds
  // a second "&": the tail from the last "&" near the end waits. A cut
  // UTF-8 lead byte waits too.
  std::size_t Rueckhalt(std::string_view stueck) const {
    const std::size_t fenster = rueck_ ? 6 : kUmsetzerRueckhalt - 1;
    const std::size_t von = stueck.size() - std::min(fenster, stueck.size());
    const std::size_t und = stueck.substr(von).rfind('&');
    std::size_t halt = und == std::string_view::npos ? 0 : stueck.size() - von - und;
    if (utf8_ && !rueck_ && !stueck.empty() && static_cast<unsigned char>(stueck.back()) == 0xC3)
      halt = std::max<std::size_t>(halt, 1);
    return halt;
  }

  // A run goes into a buffer of the converter's own, 16 bytes at a time, a
  // reference in place of each byte it stands for, and from there into
  // `aus` in a few large appends: a page has short runs, and an append of
  // its own for every piece between two umlauts costs more than the run.
  // The scanner hands over only runs that hold a byte named in Wachen(),
  // so a look for one before would be spent.
  __attribute__((noinline)) void MitErsatz(std::string_view text, Art art, std::string& aus) {
    const bool imWert = !IstText(art);
    const std::array<bool, 256>& spezial = imWert ? imWert_ : imText_;
    const bool klammern = klammern_ && !imWert;
    const char* const p = text.data();
    const std::size_t n = text.size();
    char rest[16] = {};
    char* const anfang = puffer_.data();
    char* o = anfang;
    for (std::size_t i = 0; i < n;) {
      if (o - anfang > static_cast<std::ptrdiff_t>(kFuellung)) {
        aus.append(anfang, static_cast<std::size_t>(o - anfang));
        o = anfang;
      }
      const std::size_t vor = std::min<std::size_t>(16, n - i);
      const char* q = p + i;
      if (vor < 16) {
        Rest(rest, q, vor);
        q = rest;
      }
      Kopie16(o, q);
      std::uint32_t treffer = Verdaechtig(q, klammern) & ((1u << vor) - 1);
      // The bytes before the first that needs one are written; the chunk
      // is read again after each reference, which moves the rest.
      for (; treffer != 0; treffer &= treffer - 1) {
        const auto k = static_cast<std::size_t>(__builtin_ctz(treffer));
        const auto b = static_cast<unsigned char>(q[k]);
        if (!spezial[b]) continue;
        std::size_t weiter = 1;
        unsigned char zeichen = b;
        if (b == '&') {
          if (Dekodiert(text.substr(i + k + 1, kUmsetzerRueckhalt), imWert)) continue;
        } else if (utf8_ && b == 0xC3) {
          // U+00C0..U+00FF is C3 followed by the code point less 0x40.
          const auto zweites = i + k + 1 < n ? static_cast<unsigned char>(p[i + k + 1]) : 0;
          zeichen = static_cast<unsigned char>(zweites + 0x40);
          if (zweites < 0x80 || zweites > 0xBF || ersatz_[zeichen].laenge == 0) continue;
          weiter = 2;
        }
        std::memcpy(o + k, ersatz_[zeichen].bytes, 8);
        o += k + ersatz_[zeichen].laenge;
        i += k + weiter;
        break;
      }
      if (treffer == 0) {
        o += vor;
        i += vor;
      }
    }
    aus.append(anfang, static_cast<std::size_t>(o - anfang));
  }

  void Rueck(std::string_view text, Lauf lauf, std::string& aus) const {
    std::size_t offen = 0;
    for (std::size_t i = text.find('&'); i != std::string_view::npos; i = text.find('&', i + 1)) {
      for (std::size_t k = 0; k < rueckAnzahl_; ++k) {
        const Paar& paar = rueckPaare_[k];
        if (text.compare(i, paar.suche.size(), paar.suche) != 0) continue;
        const auto zeichen = static_cast<unsigned char>(paar.ersatz[0]);
        // A raw quotation mark would end a value in "..." and would open
        // a quoted value at the start of an unquoted one.
        if (zeichen == '"' && (lauf.art == Art::WertDoppelt ||
                               (lauf.art == Art::WertOhne && lauf.anfang && i == 0)))
          break;
        aus.append(text, offen, i - offen);
        if (utf8_)
          Utf8Anhaengen(zeichen, aus);
        else
          aus += static_cast<char>(zeichen);
        offen = i + paar.suche.size();
        i = offen - 1;
        break;
      }
    }
    aus.append(text, offen, std::string_view::npos);
  }

  bool rueck_;
  bool klammern_;
  bool utf8_;
  // A reference padded to 8 bytes, which are copied at once.
  struct Ersatz {
    char bytes[8];
    std::uint8_t laenge;
  };
  std::array<Ersatz, 256> ersatz_{};
  // What MitErsatz writes before it appends: each round adds at most 16
  // bytes, or a reference behind fewer than 16.
  static constexpr std::size_t kFuellung = 4096;
  std::array<char, kFuellung + 32> puffer_;
  std::array<bool, 256> imText_{};
  std::array<bool, 256> imWert_{};
  std::array<Paar, 8> rueckPaare_{};
  std::size_t rueckAnzahl_ = 0;
};

}  // namespace

std::unique_ptr<Umsetzer> ListenUmsetzer(Liste liste, Kodierung kodierung) {
  return std::make_unique<Listen>(liste, kodierung);
}

}  // namespace umlautix::cli
