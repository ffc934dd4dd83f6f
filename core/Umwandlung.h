#pragma once

// Replacement lists between Windows-1252 text and HTML character references.
//
// A text is a std::string of Windows-1252 bytes, one byte per character.
// Line breaks (CR LF) are never touched.

#include <cstddef>
#include <string>
#include <string_view>

namespace umlautix {

// One replacement step: every occurrence of `suche` becomes `ersatz`.
struct Paar {
  std::string_view suche;
  std::string_view ersatz;
};

// An ordered, non-owning view of a list of pairs. The pairs must live as
// long as the sequence is used.
class Folge {
 public:
  constexpr Folge(const Paar* paare, std::size_t anzahl) noexcept
      : paare_(paare), anzahl_(anzahl) {}
  template <std::size_t N>
  constexpr Folge(const Paar (&paare)[N]) noexcept : paare_(paare), anzahl_(N) {}

  constexpr const Paar* begin() const noexcept { return paare_; }
  constexpr const Paar* end() const noexcept { return paare_ + anzahl_; }
  constexpr std::size_t size() const noexcept { return anzahl_; }
  constexpr const Paar& operator[](std::size_t i) const noexcept { return paare_[i]; }

 private:
  const Paar* paare_;
  std::size_t anzahl_;
};

// Umlauts, sharp s and "&" become references; angle brackets and quotation
// marks stay, so that existing HTML markup survives.
extern const Folge HinOhneKlammerFolge;
// Like HinOhneKlammerFolge, and '"', '<' and '>' are escaped as well.
extern const Folge HinMitKlammerFolge;
// Undoes both forward sequences. "&amp;" comes last, so that an escaped
// "&amp;auml;" becomes "&auml;" and not an umlaut.
extern const Folge RueckFolge;

// Applies the pairs in order, each to the result of the one before. A pair
// replaces all occurrences from left to right without overlap (case
// sensitive); text it inserted is not searched again by the same pair. A
// pair with an empty search text does nothing.
//
// For the three built-in sequences this happens in a single pass with
// exactly one allocation for the result; any other sequence is worked
// through step by step. Either way the result is the same as that of
// UmwandelnSchrittweise.
std::string Umwandeln(std::string_view text, const Folge& liste);

// The same into an existing string, whose content is replaced and whose
// memory is reused when it is large enough: for text that comes in many
// pieces. `text` must not lie inside `ergebnis`.
void Umwandeln(std::string_view text, const Folge& liste, std::string& ergebnis);

// How the command-line filter applies the three built-in sequences beyond
// what the editor needs.
struct Umwandlungsweise {
  // In UTF-8 each character of the lists (all of them below U+0100) is its
  // one- or two-byte sequence, and the way back writes those. A 0xC3
  // followed by a byte from 0x80 to 0xBF is read as a character wherever
  // it stands; every other byte stays as it is.
  bool utf8 = false;
  // Forward sequences only: whether the '&' at text[pos] stays as it is,
  // for a reference that is to survive (its other bytes are letters,
  // digits, '#' and ';', which no list converts). It must read nothing
  // outside `text`. Null: every '&' is converted.
  bool (*undBleibt)(std::string_view text, std::size_t pos) = nullptr;
};

// One of the three built-in sequences applied as Umwandeln does, in the way
// given, into `ergebnis` from position `ab` (at most its size) on: the
// bytes in front of `ab` stay, those behind are replaced. For text that
// comes in many pieces, with memory that is reused. Any other sequence
// raises std::invalid_argument. `text` must not lie inside `ergebnis`.
void Umwandeln(std::string_view text, const Folge& liste, const Umwandlungsweise& weise,
               std::string& ergebnis, std::size_t ab);

// The slow, obvious form of the rule above: one pass and one new string per
// pair. For arbitrary sequences, and as the reference in tests.
std::string UmwandelnSchrittweise(std::string_view text, const Folge& liste);

}  // namespace umlautix
