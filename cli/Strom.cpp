#include "Strom.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "Erkennung.h"
#include "Textdatei.h"

namespace umlautix::cli {
namespace {

// The bytes read and not yet converted. Not a vector: a fresh buffer is
// filled by read(), and zeroing it first would cost as much as that.
class Puffer {
 public:
  explicit Puffer(std::size_t groesse) : daten_(new char[groesse]), groesse_(groesse) {}
  char* daten() { return daten_.get(); }
  std::size_t groesse() const { return groesse_; }
  void Mindestens(std::size_t groesse, std::size_t behalten) {
    if (groesse <= groesse_) return;
    std::unique_ptr<char[]> neu(new char[groesse]);
    std::memcpy(neu.get(), daten_.get(), behalten);
    daten_ = std::move(neu);
    groesse_ = groesse;
  }

 private:
  std::unique_ptr<char[]> daten_;
  std::size_t groesse_;
};

// Reads into buf from `fuellung` on until `bis` bytes are there or the
// input ends; returns whether it ended.
bool Lesen(int fd, char* buf, std::size_t groesse, std::size_t& fuellung, std::size_t bis) {
  while (fuellung < bis) {
    const ssize_t n = ::read(fd, buf + fuellung, groesse - fuellung);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TextdateiFehler(TextdateiFehler::Art::Oeffnen, errno);
    }
    if (n == 0) return true;
    fuellung += static_cast<std::size_t>(n);
  }
  return false;
}

}  // namespace

Kodierung KodierungErkennen(std::string_view anfang, bool ganz, bool metaBeachten,
                            const std::function<bool(Utf8Pruefer&)>& rest) {
  switch (BomAm(anfang)) {
    case Bom::Utf8: return Kodierung::Utf8;
    case Bom::Utf16oder32:
      throw KodierungFehler("UTF-16 und UTF-32 werden nicht unterst\xC3\xBCtzt");
    case Bom::Keine: break;
  }
  Utf8Pruefer pruefer;
  if (!pruefer.Weiter(anfang)) return Kodierung::Cp1252;
  bool gueltig = pruefer.Gueltig();
  if (!ganz) {
    // Without a way to read the rest ahead, the beginning decides.
    gueltig = rest ? rest(pruefer) : pruefer.GueltigBisher();
  }
  if (!gueltig) return Kodierung::Cp1252;
  if (pruefer.HatteMehrbyte()) return Kodierung::Utf8;
  if (metaBeachten) return MetaZeichensatz(anfang).value_or(Kodierung::Cp1252);
  return Kodierung::Cp1252;
}

StromErgebnis Stroemen(int fd, const StromEinstellung& einstellung,
                       const std::function<void(std::string_view)>& schreiben) {
  // A piece is always longer than the longest tail a piece can leave, so
  // every round moves on.
  const std::size_t stueck = std::max(einstellung.stueck, kLaengsteReferenz);
  const std::size_t arbeit = 2 * stueck + kLaengsteReferenz;
  struct stat st {};
  const bool datei = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A file can be read twice, so a small look ahead is enough; a pipe is
  // judged by what is read before the first byte goes out, unless the
  // encoding is given. A small file gets a buffer of its own size plus
  // one byte, to see its end.
  const bool vorausLesen = !datei && !einstellung.kodierung;
  std::size_t anfangsgroesse = vorausLesen ? std::max(einstellung.fenster, arbeit) : arbeit;
  if (datei && st.st_size >= 0 && static_cast<std::uint64_t>(st.st_size) < anfangsgroesse)
    anfangsgroesse = static_cast<std::size_t>(st.st_size) + 1;
  Puffer buf(anfangsgroesse);
  std::size_t fuellung = 0;
  bool eof = Lesen(fd, buf.daten(), buf.groesse(), fuellung,
                   vorausLesen ? buf.groesse() : std::min(buf.groesse(), stueck + kLaengsteReferenz));
  StromErgebnis ergebnis;
  ergebnis.gelesen = fuellung;

  if (einstellung.kodierung) {
    ergebnis.kodierung = *einstellung.kodierung;
  } else {
    std::function<bool(Utf8Pruefer&)> rest;
    if (datei) {
      // A file can be read twice: the rest is checked now, and reading
      // goes on where it stopped.
      rest = [&](Utf8Pruefer& pruefer) {
        const off_t zurueck = ::lseek(fd, 0, SEEK_CUR);
        if (zurueck < 0) return pruefer.GueltigBisher();
        Puffer vorlauf(stueck);
        bool zuende = false;
        while (!zuende && pruefer.GueltigBisher()) {
          std::size_t n = 0;
          zuende = Lesen(fd, vorlauf.daten(), vorlauf.groesse(), n, vorlauf.groesse());
          pruefer.Weiter(std::string_view(vorlauf.daten(), n));
        }
        if (::lseek(fd, zurueck, SEEK_SET) < 0)
          throw TextdateiFehler(TextdateiFehler::Art::Oeffnen, errno);
        return pruefer.Gueltig();
      };
    }
    ergebnis.kodierung = KodierungErkennen(std::string_view(buf.daten(), fuellung), eof,
                                           einstellung.metaBeachten, rest);
  }

  const Filter filter(einstellung.liste, ergebnis.kodierung, einstellung.schonend);
  std::string aus;
  std::size_t anfang = 0;
  for (;;) {
    if (!eof && fuellung - anfang < stueck + kLaengsteReferenz) {
      // A file that grew since it was measured needs a full-size buffer.
      std::memmove(buf.daten(), buf.daten() + anfang, fuellung - anfang);
      fuellung -= anfang;
      anfang = 0;
      buf.Mindestens(arbeit, fuellung);
      const std::size_t vorher = fuellung;
      eof = Lesen(fd, buf.daten(), buf.groesse(), fuellung, stueck + kLaengsteReferenz);
      ergebnis.gelesen += fuellung - vorher;
    }
    const std::size_t ende = std::min(fuellung, anfang + stueck);
    const bool letzter = eof && ende == fuellung;
    const std::size_t rest =
        filter.Umwandeln(std::string_view(buf.daten() + anfang, ende - anfang), letzter, aus);
    ergebnis.geschrieben += aus.size();
    if (!aus.empty()) schreiben(aus);
    if (letzter) break;
    anfang = ende - rest;
  }
  return ergebnis;
}

}  // namespace umlautix::cli
