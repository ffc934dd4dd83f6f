#include "Listenumsetzer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// Eight bytes at a time: how many come before the first that may need a
// look (being no ASCII, an "&", or with " < > one of these); 8 for none.
// The lowest byte that the zero test marks is always a true one.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte in memory is the lowest");
constexpr std::uint64_t kEinsen = 0x0101010101010101u;
constexpr std::uint64_t kHoch = 0x8080808080808080u;
std::uint64_t NullByte(std::uint64_t x) { return (x - kEinsen) & ~x & kHoch; }
std::size_t Unverdaechtig(const char* p, bool klammern) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  std::uint64_t t = (w & kHoch) | NullByte(w ^ (kEinsen * '&'));
  if (klammern) t |= NullByte(w ^ (kEinsen * '"')) | NullByte(w ^ (kEinsen * '<')) | NullByte(w ^ (kEinsen * '>'));
  return t == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(t)) / 8;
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
      ersatz_[zeichen] = paar.ersatz;
      // " < > only where they are text: in a value they are its characters.
      const bool markup = zeichen == '"' || zeichen == '<' || zeichen == '>';
      const unsigned char byte = utf8_ && zeichen >= 0x80 ? 0xC3 : zeichen;
      imText_[byte] = true;
      imWert_[byte] = !markup;
    }
  }

  std::unique_ptr<Umsetzer> Kopie() const override { return std::make_unique<Listen>(*this); }

  std::size_t Umsetzen(std::string_view stueck, Lauf lauf, std::string& aus) override {
    const std::size_t halt = lauf.ende ? 0 : Rueckhalt(stueck);
    const std::string_view teil = stueck.substr(0, stueck.size() - halt);
    if (rueck_)
      Rueck(teil, lauf, aus);
    else
      Hin(teil, lauf.art, aus);
    return halt;
  }

 private:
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

  void Hin(std::string_view text, Art art, std::string& aus) const {
    const bool imWert = !IstText(art);
    const std::array<bool, 256>& spezial = imWert ? imWert_ : imText_;
    const bool klammern = klammern_ && !imWert;
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::size_t lauf = 0;
    for (std::size_t i = 0; i < n;) {
      if (i + 8 <= n) {
        const std::size_t weg = Unverdaechtig(p + i, klammern);
        i += weg;
        if (weg == 8) continue;
      }
      const auto b = static_cast<unsigned char>(p[i]);
      std::size_t weiter = 1;
      unsigned char zeichen = b;
      if (!spezial[b]) {
        ++i;
        continue;
      }
      if (b == '&') {
        if (Dekodiert(text.substr(i + 1, kUmsetzerRueckhalt), imWert)) {
          ++i;
          continue;
        }
      } else if (utf8_ && b == 0xC3) {
        // U+00C0..U+00FF is C3 followed by the code point less 0x40.
        const auto zweites = i + 1 < n ? static_cast<unsigned char>(p[i + 1]) : 0;
        zeichen = static_cast<unsigned char>(zweites + 0x40);
        if (zweites < 0x80 || zweites > 0xBF || ersatz_[zeichen].empty()) {
          ++i;
          continue;
        }
        weiter = 2;
      }
      aus.append(p + lauf, i - lauf);
      aus += ersatz_[zeichen];
      i += weiter;
      lauf = i;
    }
    aus.append(p + lauf, n - lauf);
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
  std::array<std::string_view, 256> ersatz_{};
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
