/*
 * Converts one block of a stream and decides how much of the block's tail must wait for the next
 * block. Umwandeln asks Rueckhalt for that tail unless the block is the last, then converts only
 * the front. With --alle it passes the front to Alle; otherwise it passes it through Schreiben to
 * umlautix::Umwandeln with the list's Folge. ReferenzLaenge recognizes character references both
 * for -s and for the window that Rueckhalt searches.
 */
#include "Filter.h"

#include <algorithm>

#include "Alle.h"
#include "Umwandlung.h"

namespace umlautix::cli {
namespace {

// Liste::Rueck, like any value outside the three cases, falls out of the switch and gets
// RueckFolge.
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

std::size_t LaengsteSuche(const Folge& folge) {
  std::size_t laengste = 0;
  for (const Paar& paar : folge) laengste = std::max(laengste, paar.suche.size());
  return laengste;
}

}  // namespace

// Example: "&amp;" at pos 0 moves i over the letters to index 4, finds ';' and returns 4 + 1 - 0 =
// 5; "&#;" returns 0, because a digit must follow "#".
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
  // The ';' must lie before `ende`, so a reference longer than kLaengsteReferenz, or one cut off
  // by the end of the text, gives 0.
  return i < ende && text[i] == ';' ? i + 1 - pos : 0;
}

Filter::Filter(Liste liste, Kodierung kodierung, bool schonend, bool alle)
    : liste_(liste), kodierung_(kodierung), schonend_(schonend && liste != Liste::Rueck) {
  if (alle) alle_ = std::make_shared<const Alle>(liste, kodierung, schonend);
}

// Without Alle the result is always true.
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
    // A block shorter than the window is searched whole.
    const std::size_t von = block.size() - std::min(fenster, block.size());
    const std::size_t und = block.substr(von).rfind('&');
    // Example: in a 100-byte block ending in "&am" with a window of 39, von is 61 and '&' sits at
    // 36 in the window, so halt is 100 - 61 - 36 = 3.
    if (und != std::string_view::npos) halt = block.size() - von - und;
  }
  // A final 0xC3 is a UTF-8 lead byte whose second byte is in the next block; it waits even when
  // the window is 0.
  if (utf8 && !rueck && !block.empty() && static_cast<unsigned char>(block.back()) == 0xC3)
    halt = std::max<std::size_t>(halt, 1);
  return halt;
}

std::size_t Filter::Umwandeln(std::string_view block, bool letzter, std::string& aus) const {
  // The last block has nothing after it, so it keeps no tail back.
  const std::size_t rest = letzter ? 0 : Rueckhalt(block);
  const std::string_view teil = block.substr(0, block.size() - rest);
  if (alle_) {
    alle_->Ersetzen(teil, aus);
    return rest;
  }
  // Room for a quarter more than the block keeps the buffer from moving
  // for most texts.
  aus.reserve(teil.size() + teil.size() / 4);
  Schreiben(teil, aus, 0);
  return rest;
}

void Filter::Schreiben(std::string_view text, std::string& aus, std::size_t ab) const {
  Umwandlungsweise weise;
  weise.utf8 = kodierung_ == Kodierung::Utf8;
  if (schonend_)
    weise.undBleibt = [](std::string_view t, std::size_t pos) { return ReferenzLaenge(t, pos) != 0; };
  umlautix::Umwandeln(text, FolgeVon(liste_), weise, aus, ab);
}

}  // namespace umlautix::cli
