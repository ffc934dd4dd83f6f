#include "Filter.h"

#include <algorithm>

#include "Alle.h"
#include "Umwandlung.h"

namespace umlautix::cli {
namespace {

const Folge& FolgeVon(Liste liste) {
  switch (liste) {
    case Liste::OhneKlammer: return HinOhneKlammerFolge;
    case Liste::MitKlammer: return HinMitKlammerFolge;
    case Liste::Rueck: break;
  }
  return RueckFolge;
}

bool IstBuchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IstZiffer(char c) { return c >= '0' && c <= '9'; }
bool IstHexZiffer(char c) { return IstZiffer(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters of the lists are all below U+0100, so a list's byte is
// also its code point, and UTF-8 writes it as two bytes.
void Utf8Anhaengen(unsigned char zeichen, std::string& aus) {
  if (zeichen < 0x80) {
    aus += static_cast<char>(zeichen);
  } else {
    aus += static_cast<char>(0xC0 | (zeichen >> 6));
    aus += static_cast<char>(0x80 | (zeichen & 0x3F));
  }
}

std::size_t LaengsteSuche(const Folge& folge) {
  std::size_t laengste = 0;
  for (const Paar& paar : folge) laengste = std::max(laengste, paar.suche.size());
  return laengste;
}

}  // namespace

std::size_t ReferenzLaenge(std::string_view text, std::size_t pos) {
  const std::size_t ende = std::min(text.size(), pos + kLaengsteReferenz);
  std::size_t i = pos + 1;
  bool (*passt)(char) = nullptr;
  if (i < ende && text[i] == '#') {
    ++i;
    passt = IstZiffer;
    if (i < ende && (text[i] == 'x' || text[i] == 'X')) {
      ++i;
      passt = IstHexZiffer;
    }
    if (i >= ende || !passt(text[i])) return 0;
  } else {
    if (i >= ende || !IstBuchstabe(text[i])) return 0;
    passt = [](char c) { return IstBuchstabe(c) || IstZiffer(c); };
  }
  while (i < ende && passt(text[i])) ++i;
  return i < ende && text[i] == ';' ? i + 1 - pos : 0;
}

Filter::Filter(Liste liste, Kodierung kodierung, bool schonend, bool alle)
    : liste_(liste), kodierung_(kodierung), schonend_(schonend && liste != Liste::Rueck) {
  if (alle) alle_ = std::make_shared<const Alle>(liste, kodierung, schonend);
}

bool Filter::AendertLaenge() const { return !alle_ || alle_->AendertLaenge(); }

std::size_t Filter::Rueckhalt(std::string_view block) const {
  if (alle_) return alle_->Rueckhalt(block, Umgebung::Klartext);
  const bool rueck = liste_ == Liste::Rueck;
  const bool utf8 = kodierung_ == Kodierung::Utf8;
  // Only '&' opens something that can span bytes, and nothing that it
  // opens contains a second '&': a cut just before the last '&' near the
  // end is a cut between whole pieces.
  const std::size_t fenster = rueck ? LaengsteSuche(RueckFolge) - 1
                              : schonend_ ? kLaengsteReferenz - 1
                                          : 0;
  std::size_t halt = 0;
  if (fenster > 0) {
    const std::size_t von = block.size() - std::min(fenster, block.size());
    const std::size_t und = block.substr(von).rfind('&');
    if (und != std::string_view::npos) halt = block.size() - von - und;
  }
  if (utf8 && !rueck && !block.empty() && static_cast<unsigned char>(block.back()) == 0xC3)
    halt = std::max<std::size_t>(halt, 1);
  return halt;
}

std::size_t Filter::Umwandeln(std::string_view block, bool letzter, std::string& aus) const {
  const std::size_t rest = letzter ? 0 : Rueckhalt(block);
  const std::string_view teil = block.substr(0, block.size() - rest);
  if (alle_) {
    alle_->Ersetzen(teil, aus);
  } else if (kodierung_ == Kodierung::Cp1252 && !schonend_) {
    // The core's one-pass conversion, into the caller's buffer, is the
    // fast path that the whole tool is measured by. Room for a quarter
    // more than the block keeps the buffer from moving for most texts.
    aus.reserve(teil.size() + teil.size() / 4);
    umlautix::Umwandeln(teil, FolgeVon(liste_), aus);
  } else if (liste_ == Liste::Rueck) {
    aus.clear();
    Rueck(teil, aus);
  } else {
    aus.clear();
    Hin(teil, aus);
  }
  return rest;
}

void Filter::Hin(std::string_view text, std::string& aus) const {
  const Folge& folge = FolgeVon(liste_);
  std::string_view ersatz[256] = {};
  for (const Paar& paar : folge) ersatz[static_cast<unsigned char>(paar.suche[0])] = paar.ersatz;
  const bool utf8 = kodierung_ == Kodierung::Utf8;

  aus.reserve(text.size() + text.size() / 8);
  std::size_t lauf = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::string_view neu;
    std::size_t weiter = 1;
    if (b == '&') {
      if (schonend_ && ReferenzLaenge(text, i) != 0) continue;
      neu = ersatz[b];
    } else if (b >= 0x80 && utf8) {
      // U+00C0..U+00FF is C3 followed by the code point less 0x40.
      if (b != 0xC3 || i + 1 >= text.size()) continue;
      const auto zweites = static_cast<unsigned char>(text[i + 1]);
      if (zweites < 0x80 || zweites > 0xBF) continue;
      neu = ersatz[zweites + 0x40];
      weiter = 2;
    } else {
      neu = ersatz[b];
    }
    if (neu.empty()) continue;
    aus.append(text, lauf, i - lauf);
    aus += neu;
    lauf = i + weiter;
    i += weiter - 1;
  }
  aus.append(text, lauf, std::string_view::npos);
}

void Filter::Rueck(std::string_view text, std::string& aus) const {
  aus.reserve(text.size());
  std::size_t lauf = 0;
  for (std::size_t i = text.find('&'); i != std::string_view::npos; i = text.find('&', i + 1)) {
    for (const Paar& paar : RueckFolge) {
      if (text.compare(i, paar.suche.size(), paar.suche) != 0) continue;
      aus.append(text, lauf, i - lauf);
      const auto zeichen = static_cast<unsigned char>(paar.ersatz[0]);
      if (kodierung_ == Kodierung::Utf8)
        Utf8Anhaengen(zeichen, aus);
      else
        aus += static_cast<char>(zeichen);
      lauf = i + paar.suche.size();
      i = lauf - 1;
      break;
    }
  }
  aus.append(text, lauf, std::string_view::npos);
}

}  // namespace umlautix::cli
