#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace umlautix::cli {

enum class Liste { OhneKlammer, MitKlammer, Rueck };
enum class Kodierung { Cp1252, Utf8 };
class Alle;

// The longest character reference that -s leaves alone, "&" and ";"
// included. HTML's longest named reference has 33 characters.
constexpr std::size_t kLaengsteReferenz = 40;

// Length of the character reference (&name;, &#digits; or &#xhex;) that
// begins at text[pos], which holds '&'; 0 when none begins there or the
// text ends before it would.
std::size_t ReferenzLaenge(std::string_view text, std::size_t pos);

// One conversion over a stream cut into blocks. A block may end inside a
// reference (or a UTF-8 sequence); Umwandeln then leaves the cut-off tail
// unconverted and says how long it is, and the caller puts that tail in
// front of the next block. Each block is converted as if the stream were
// converted whole.
class Filter {
 public:
  // `alle`: every character outside ASCII, not only the list's (--alle).
  Filter(Liste liste, Kodierung kodierung, bool schonend, bool alle = false);

  // Puts the conversion of `block` into `aus`, whose memory is reused from
  // block to block. Unless `letzter` is set,
  // returns the length of the tail of `block` that still waits for the
  // next block; it is never more than kLaengsteReferenz - 1.
  std::size_t Umwandeln(std::string_view block, bool letzter, std::string& aus) const;

  // The length of the tail that Umwandeln leaves when `block` is not the
  // last. It depends only on the last kLaengsteReferenz - 1 bytes of the
  // block, so these bytes alone tell where the next block begins.
  std::size_t Rueckhalt(std::string_view block) const;

  // Whether converted bytes always differ in number from the bytes read,
  // so that equal lengths mean nothing changed.
  bool AendertLaenge() const;

  Liste liste() const { return liste_; }
  Kodierung kodierung() const { return kodierung_; }

 private:
  // Writes the conversion of `text` into `aus` from position `ab` on,
  // keeping what stands in front of it.
  void Schreiben(std::string_view text, std::string& aus, std::size_t ab) const;

  Liste liste_;
  Kodierung kodierung_;
  bool schonend_;
  std::shared_ptr<const Alle> alle_;
};

}  // namespace umlautix::cli
