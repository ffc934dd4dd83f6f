#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Filter.h"
#include "Seite.h"

namespace umlautix::cli {

// Checks that bytes are well-formed UTF-8, piece by piece: a sequence may
// be cut between two pieces.
class Utf8Pruefer {
 public:
  // False from the first malformed byte on.
  bool Weiter(std::string_view stueck);
  // Whether the bytes so far are UTF-8 and end with a whole sequence.
  bool Gueltig() const { return gueltig_ && offen_ == 0; }
  bool GueltigBisher() const { return gueltig_; }
  bool HatteMehrbyte() const { return mehrbyte_; }
  // Goes on with `danach`, a check of the bytes right behind that began
  // at a character: as if those bytes had been given here.
  void Anhaengen(const Utf8Pruefer& danach);

 private:
  bool gueltig_ = true;
  bool mehrbyte_ = false;
  int offen_ = 0;                    // continuation bytes still to come
  unsigned char untergrenze_ = 0x80;  // bounds of the next one
  unsigned char obergrenze_ = 0xBF;
};

enum class Bom { Keine, Utf8, Utf16oder32 };
Bom BomAm(std::string_view anfang);

// The encoding an encoding's name (a label) stands for in a declaration of
// a page: UTF-8 for the names of UTF-8 (and of UTF-16, which a page read
// byte by byte cannot be), Windows-1252 for any other; nothing for an
// empty one.
std::optional<Kodierung> KodierungVonName(std::string_view name);

// The encoding that a <meta charset=...> or <meta http-equiv=content-type
// content="...; charset=..."> declares in the first 1024 bytes, found as a
// browser's prescan finds it before it parses; nothing when there is none.
std::optional<Kodierung> MetaZeichensatz(std::string_view anfang);

// A declaration after the first 1024 bytes counts where the parser meets it
// in the page's head: at a meta before the first tag that does not belong
// there. Fed the page from its beginning, block by block; the search ends
// at such a meta, at the end of the head, or at the end of the page.
class KopfSuche final : private Kopfbeobachter {
 public:
  KopfSuche();
  // False once the search is over.
  bool Weiter(std::string_view block, bool letzter);
  std::optional<Kodierung> Ergebnis() const { return ergebnis_; }

 private:
  // Hands the runs back as they are.
  class Kopie final : public Umsetzer {
   public:
    std::size_t Umsetzen(std::string_view stueck, Lauf, std::string& aus) override {
      aus.append(stueck);
      return 0;
    }
    bool Wachen(Art, Wache&) const override { return true; }
  };
  void Tag(std::string_view name, bool endTag, const Meta* meta) override;

  Kopie kopie_;
  Seite seite_;
  std::string rest_, aus_;
  bool fertig_ = false;
  std::optional<Kodierung> ergebnis_;
};

// The encoding of a page that the bytes leave open (pure ASCII), as a
// browser finds it when the server names none: MetaZeichensatz, else
// KopfSuche over `anfang` and, while it goes on, over what `weiter` feeds
// it of the rest. Nothing when neither finds one.
std::optional<Kodierung> SeitenKodierung(std::string_view anfang, bool ganz,
                                         const std::function<void(KopfSuche&)>& weiter);

}  // namespace umlautix::cli
