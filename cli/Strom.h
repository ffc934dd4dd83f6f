#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "Erkennung.h"
#include "Filter.h"
#include "Textdatei.h"

struct stat;

namespace umlautix::cli {

struct StromEinstellung {
  Liste liste = Liste::OhneKlammer;
  std::optional<Kodierung> kodierung;  // none: decided by the bytes
  bool schonend = false;
  bool alle = false;  // every character outside ASCII (--alle)
  // The input is an HTML page: only its text and attribute values change,
  // and only so that a browser shows the same (Seite.h).
  bool seite = false;
  // Whether a pure-ASCII input follows its own <meta charset>.
  bool metaBeachten = false;
  // How much of a pipe is read ahead to decide the encoding, and the size
  // of the pieces converted at a time: together they bound the memory.
  // Pieces that fit the processor's cache with their result are fastest.
  std::size_t fenster = std::size_t{8} << 20;
  std::size_t stueck = std::size_t{128} << 10;
  // How many threads convert a large regular file, each its own pieces;
  // `schreiben` then runs on them, one at a time and in order.
  unsigned faeden = 1;
  // A pipe named on the command line is read as the editor reads one, so
  // that one without data cannot hold the run forever; standard input is a
  // stream without limits. The descriptor is then non-blocking.
  std::optional<Lesefristen> fristen;
  // -p: reading stops at the first piece that changes, where the change
  // does not depend on an encoding still to be decided by the rest.
  bool bisZurAenderung = false;
  // What fstat said of the input, where the caller has asked already.
  const struct stat* status = nullptr;
};

struct StromErgebnis {
  std::uint64_t gelesen = 0;
  std::uint64_t geschrieben = 0;
  Kodierung kodierung = Kodierung::Cp1252;
  // Bytes that changed without changing their number; only looked for
  // where the filter can do that (Filter::AendertLaenge).
  bool gleichLangGeaendert = false;
  // Reading stopped at the first piece that changes (bisZurAenderung);
  // the counts then end there.
  bool vorzeitig = false;
  bool Geaendert() const { return gelesen != geschrieben || gleichLangGeaendert || vorzeitig; }
  // A page held bytes outside ASCII where nothing may change them: in a
  // tag, a comment, DOCTYPE, CDATA or raw text (Seite::WortlautNichtAscii).
  bool wortlautNichtAscii = false;
};

// An input the filter refuses whole: in an encoding the lists cannot be
// applied to, or a page it cannot follow (SeiteZuTief).
class KodierungFehler : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How many bytes of a UTF-8 sequence that `anfang` cuts off at its end are
// still to come (0 to 3).
std::size_t OffeneFolge(std::string_view anfang);

// The encoding of an input that begins with `anfang`. `ganz` says that
// `anfang` is the whole input; otherwise `rest` (if given) checks the
// remaining bytes for UTF-8 and says whether they are. A page (`seite`)
// follows a declaration in its head as well (SeitenKodierung), and `kopf`
// (if given) feeds the search the bytes after `anfang`; other input
// follows one only in its first 1024 bytes.
Kodierung KodierungErkennen(std::string_view anfang, bool ganz, bool metaBeachten,
                            const std::function<bool(Utf8Pruefer&)>& rest, bool seite = false,
                            const std::function<void(KopfSuche&)>& kopf = {});

// Reads fd to its end and hands the converted bytes piece by piece to
// `schreiben`. A read error raises TextdateiFehler (Oeffnen).
StromErgebnis Stroemen(int fd, const StromEinstellung& einstellung,
                       const std::function<void(std::string_view)>& schreiben);

}  // namespace umlautix::cli
