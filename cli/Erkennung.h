#pragma once

#include <optional>
#include <string_view>

#include "Filter.h"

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

// The encoding that a <meta charset=...> or <meta http-equiv ... content=
// "...; charset=..."> within the first 1024 bytes declares, as browsers
// look for it; nothing when there is none.
std::optional<Kodierung> MetaZeichensatz(std::string_view anfang);

}  // namespace umlautix::cli
