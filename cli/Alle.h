#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Filter.h"
#include "Seite.h"

namespace umlautix::cli {

// The character that byte `b` stands for in Windows-1252. The five bytes
// that Windows-1252 leaves undefined stand for the code point of the same
// number, as in the editor and in browsers.
char32_t AusWindows1252(unsigned char b);

// The Windows-1252 byte of `zeichen`, or -1 when Windows-1252 has none.
int InWindows1252(char32_t zeichen);

// Where a run of characters stands. On a page a decoded character must not
// change the document a browser builds, and what it may not be depends on
// where it lands; a plain text file has no such bounds.
// Text stands for RCDATA (title, textarea) as well: the same holds there.
enum class Umgebung { Klartext, Text, WertDoppelt, WertEinfach, WertOhne };

// --alle: every character outside ASCII to a reference (its HTML 4.01
// name, or else its decimal number), the list's ASCII characters as the
// list says; backwards, every reference that a browser decodes to its
// character where the encoding can hold it.
class Alle {
 public:
  Alle(Liste liste, Kodierung kodierung, bool schonend);

  // Appends the conversion of all of `text` to `aus`. The text must end
  // where a run ends or where Rueckhalt cut it. `davor` is the end of what
  // was written for the same run before `text` (kLaengsteReferenz bytes
  // are enough; empty where the run begins); on a page, it tells whether a
  // decoded character would join a reference that is open there.
  void Umwandeln(std::string_view text, Umgebung umgebung, std::string& aus,
                 std::string_view davor = {}) const;

  // The conversion of all of `text` in a plain text file, in place of what
  // `aus` held; its memory is reused.
  void Ersetzen(std::string_view text, std::string& aus) const;

  // How many bytes at the end of `block` must wait for what follows. It
  // depends only on the last kLaengsteReferenz - 1 bytes.
  std::size_t Rueckhalt(std::string_view block, Umgebung umgebung) const;

  // Whether a conversion that changes the bytes always changes their
  // number; backwards in UTF-8 a reference such as "&acE;" is exactly as
  // long as its characters.
  bool AendertLaenge() const { return liste_ != Liste::Rueck || kodierung_ != Kodierung::Utf8; }

 private:
  struct Ersatz {
    std::array<char, 8> text{};
    std::uint8_t laenge = 0;
  };

  // Writes from aus[ab] on.
  void Hin(std::string_view text, Umgebung umgebung, std::string& aus, std::size_t ab) const;
  void Rueck(std::string_view text, Umgebung umgebung, std::string& aus,
             std::string_view davor) const;
  // Whether the '&' at text[pos] must stay as it is on the way forward.
  bool UndBleibt(std::string_view text, std::size_t pos, Umgebung umgebung) const;

  Liste liste_;
  Kodierung kodierung_;
  bool schonend_;
  // Forward in Windows-1252, by byte; the ASCII bytes of the list as well.
  std::array<Ersatz, 256> ersatz_{};
};

// --alle on a page's text and attribute values; -s does not matter there.
std::unique_ptr<Umsetzer> AlleUmsetzer(Liste liste, Kodierung kodierung);

}  // namespace umlautix::cli
