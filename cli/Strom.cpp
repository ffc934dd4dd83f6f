#include "Strom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Alle.h"
#include "Erkennung.h"
#include "Listenumsetzer.h"
#include "Seite.h"
#include "Textdatei.h"

namespace umlautix::cli {
namespace {

// The bytes read and not yet converted. Not a vector: a fresh buffer is
// filled by read(), and zeroing it first would cost as much as that. A
// thread keeps the last buffer it let go of, up to a size, for the next:
// a tree of small files needs one allocation a thread, not one a file.
class Puffer {
 public:
  explicit Puffer(std::size_t groesse) : groesse_(groesse) {
    if (vorrat_ && vorratPlatz_ >= groesse) {
      daten_ = std::move(vorrat_);
      platz_ = vorratPlatz_;
    } else {
      daten_.reset(new char[groesse]);
      platz_ = groesse;
    }
  }
  ~Puffer() {
    if (platz_ <= kBehalten && (!vorrat_ || vorratPlatz_ < platz_)) {
      vorrat_ = std::move(daten_);
      vorratPlatz_ = platz_;
    }
  }
  Puffer(const Puffer&) = delete;
  Puffer& operator=(const Puffer&) = delete;
  char* daten() { return daten_.get(); }
  // As large as asked for, whatever the memory behind it: reads fill it.
  std::size_t groesse() const { return groesse_; }
  void Mindestens(std::size_t groesse, std::size_t behalten) {
    if (groesse <= groesse_) return;
    if (groesse > platz_) {
      std::unique_ptr<char[]> neu(new char[groesse]);
      std::memcpy(neu.get(), daten_.get(), behalten);
      daten_ = std::move(neu);
      platz_ = groesse;
    }
    groesse_ = groesse;
  }

 private:
  static constexpr std::size_t kBehalten = std::size_t{1} << 20;
  static thread_local std::unique_ptr<char[]> vorrat_;
  static thread_local std::size_t vorratPlatz_;
  std::unique_ptr<char[]> daten_;
  std::size_t groesse_, platz_;
};
thread_local std::unique_ptr<char[]> Puffer::vorrat_;
thread_local std::size_t Puffer::vorratPlatz_ = 0;

const char* const kUtf16 = "UTF-16 und UTF-32 werden nicht unterst\xC3\xBCtzt";

// The steps in which -p converts, stopping at the first that changes.
constexpr std::size_t kPruefschritt = 1024;

// Below this many pieces a file is not worth more threads.
constexpr std::size_t kMindestensStuecke = 8;

// A file opened without waiting (O_NONBLOCK) whose file system answers a
// read with EAGAIN all the same is read waiting from then on; false with
// errno set where that cannot be.
bool Wartend(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) == 0) {
    if (flags >= 0) errno = EAGAIN;
    return false;
  }
  return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Reads into buf from `fuellung` on until `bis` bytes are there or the
// input ends; returns whether it ended. A non-blocking pipe is waited for
// within the waechter's limits. A regular file of `ende` bytes has ended
// where a read falls short right there: had it grown, the read would have
// given more, so no further read needs to return nothing.
bool Lesen(int fd, char* buf, std::size_t groesse, std::size_t& fuellung, std::size_t bis,
           const Stromwaechter* waechter = nullptr, std::size_t ende = SIZE_MAX) {
  while (fuellung < bis) {
    const std::size_t gewollt = groesse - fuellung;
    const ssize_t n = ::read(fd, buf + fuellung, gewollt);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (waechter != nullptr)
          waechter->Warten(fd);
        else if (!Wartend(fd))
          throw TextdateiFehler(TextdateiFehler::Art::Oeffnen, errno);
        continue;
      }
      throw TextdateiFehler(TextdateiFehler::Art::Oeffnen, errno);
    }
    if (n == 0) return true;
    fuellung += static_cast<std::size_t>(n);
    if (fuellung == ende && static_cast<std::size_t>(n) < gewollt) return true;
  }
  return false;
}

// Reads up to `groesse` bytes at `stelle`; fewer only where the file ends.
std::size_t LesenAb(int fd, char* buf, std::size_t groesse, off_t stelle) {
  std::size_t fuellung = 0;
  while (fuellung < groesse) {
    const ssize_t n = ::pread(fd, buf + fuellung, groesse - fuellung,
                              stelle + static_cast<off_t>(fuellung));
    if (n < 0) {
      if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && Wartend(fd))) continue;
      throw TextdateiFehler(TextdateiFehler::Art::Oeffnen, errno);
    }
    if (n == 0) break;
    fuellung += static_cast<std::size_t>(n);
  }
  return fuellung;
}

bool Verschieden(std::string_view ein, std::string_view aus) {
  return ein.size() != aus.size() || std::memcmp(ein.data(), aus.data(), ein.size()) != 0;
}

// Runs `arbeiter` on `faeden` threads, this one included, and returns when
// all are done. Where no further thread can be started, fewer share the work.
void AufFaeden(std::size_t faeden, const std::function<void()>& arbeiter) {
  std::vector<std::thread> weitere;
  for (std::size_t f = 1; f < faeden; ++f) {
    try {
      weitere.emplace_back(arbeiter);
    } catch (const std::system_error&) {
      break;
    }
  }
  arbeiter();
  for (std::thread& faden : weitere) faden.join();
}

struct Vorlauf {
  off_t weiter;  // where the conversion stopped
  std::uint64_t geschrieben;
  bool gleichLangGeaendert = false;
};

// The turns of pieces converted side by side and written in order: a
// thread takes the next piece, works on it alone, waits until it is the
// piece's turn, writes it and passes the turn on. A piece that cannot be
// done stops the pieces after it; so does an exception.
class Reihe {
 public:
  explicit Reihe(std::size_t anzahl) : anzahl_(anzahl) {}
  // The next piece for this thread; false when none is left.
  bool Naechstes(std::size_t& k) { return (k = naechstes_++) < anzahl_; }
  // Waits for piece k's turn; false when the pieces stopped before it.
  bool Dran(std::size_t k) {
    std::unique_lock<std::mutex> halt(sperre_);
    reihe_.wait(halt, [&] { return dran_ == k || aufhoeren_; });
    return !aufhoeren_;
  }
  // Ends the turn of the piece that has it.
  void Weiter() {
    std::lock_guard<std::mutex> halt(sperre_);
    ++dran_;
    reihe_.notify_all();
  }
  void Aufhoeren(std::exception_ptr ausnahme = nullptr) {
    std::lock_guard<std::mutex> halt(sperre_);
    if (ausnahme && !ausnahme_) ausnahme_ = ausnahme;
    aufhoeren_ = true;
    reihe_.notify_all();
  }
  std::exception_ptr Ausnahme() const { return ausnahme_; }

 private:
  const std::size_t anzahl_;
  std::atomic<std::size_t> naechstes_{0};
  std::mutex sperre_;
  std::condition_variable reihe_;
  std::size_t dran_ = 0;
  bool aufhoeren_ = false;
  std::exception_ptr ausnahme_;
};

// Runs `arbeiter` for `anzahl` pieces on up to `faeden` threads, each with
// the same Reihe, and raises the first exception of any of them again.
void InReihe(std::size_t anzahl, unsigned faeden, const std::function<void(Reihe&)>& arbeiter) {
  Reihe reihe(anzahl);
  AufFaeden(std::min<std::size_t>(faeden, anzahl), [&] {
    try {
      arbeiter(reihe);
    } catch (...) {
      reihe.Aufhoeren(std::current_exception());
    }
  });
  if (reihe.Ausnahme()) std::rethrow_exception(reihe.Ausnahme());
}

// Converts the regular file fd from `von` on, in pieces of `stueck` bytes
// on `faeden` threads, and hands the results to `schreiben` one at a time,
// in order. A piece begins where the one before left its tail: that place
// depends only on the last bytes before the cut, so every thread reads
// them in front of its piece and finds it alone. The last, partial piece
// up to `bis` is left to the caller, who reads on to the real end; so is
// everything after a piece that found the file shorter than measured.
Vorlauf ParallelUmwandeln(int fd, off_t von, off_t bis, const Filter& filter, std::size_t stueck,
                          unsigned faeden, const std::function<void(std::string_view)>& schreiben) {
  Vorlauf vorlauf{von, 0};
  InReihe(static_cast<std::size_t>(bis - von) / stueck, faeden, [&](Reihe& reihe) {
    Puffer ein(kLaengsteReferenz + stueck);
    std::string aus;
    for (std::size_t k; reihe.Naechstes(k);) {
      const off_t anfang = von + static_cast<off_t>(k * stueck);
      const std::size_t davor = k == 0 ? 0 : kLaengsteReferenz;
      const std::size_t soll = davor + stueck;
      const bool ganz = LesenAb(fd, ein.daten(), soll, anfang - static_cast<off_t>(davor)) == soll;
      off_t ende = 0;
      bool gleichLang = false;
      if (ganz) {
        const std::size_t start = davor - filter.Rueckhalt(std::string_view(ein.daten(), davor));
        const std::size_t rest =
            filter.Umwandeln(std::string_view(ein.daten() + start, soll - start), false, aus);
        ende = anfang + static_cast<off_t>(stueck - rest);
        gleichLang = !filter.AendertLaenge() &&
                     Verschieden(std::string_view(ein.daten() + start, soll - start - rest), aus);
      }
      if (!reihe.Dran(k)) return;
      if (!ganz) return reihe.Aufhoeren();
      if (!aus.empty()) schreiben(aus);
      vorlauf.geschrieben += aus.size();
      vorlauf.weiter = ende;
      vorlauf.gleichLangGeaendert |= gleichLang;
      reihe.Weiter();
    }
  });
  return vorlauf;
}

// How many continuation bytes (at most three) `text` begins with: they
// belong to the character in front of it.
std::size_t Folgebytes(std::string_view text) {
  std::size_t n = 0;
  while (n < 3 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Checks the regular file fd from `von` to its end for UTF-8, going on
// with `pruefer`, by pread, so that the file position stays. The file is
// cut into pieces of `stueck` bytes, each checked alone, on `faeden`
// threads, from the first character that begins in it to the first that
// begins in the next; then the results are joined in order. The last piece
// reads on to the end of the file, should it have grown. The pieces are
// taken from the end backwards: the file's beginning, which the conversion
// reads right after, is then the part still in the processor's cache.
bool RestPruefen(int fd, off_t von, off_t groesse, std::size_t stueck, unsigned faeden, Utf8Pruefer& pruefer) {
  const std::size_t anzahl =
      groesse > von ? (static_cast<std::size_t>(groesse - von) + stueck - 1) / stueck : 1;
  std::vector<Utf8Pruefer> teile(anzahl);
  std::string anfang;  // the continuation bytes at `von`, for `pruefer`
  std::atomic<std::size_t> naechstes{0};
  std::atomic<bool> aufhoeren{false};
  std::mutex sperre;
  std::exception_ptr ausnahme;

  auto arbeiter = [&] {
    try {
      Puffer puffer(stueck + 3);
      for (std::size_t k; !aufhoeren && (k = naechstes++) < anzahl;) {
        const std::size_t t = anzahl - 1 - k;
        const bool letztes = t + 1 == anzahl;
        const off_t stelle = von + static_cast<off_t>(t * stueck);
        const std::size_t n = LesenAb(fd, puffer.daten(), stueck + 3, stelle);
        const std::string_view gelesen(puffer.daten(), n);
        const std::size_t vorn = Folgebytes(gelesen);
        if (t == 0) anfang.assign(gelesen.substr(0, vorn));
        Utf8Pruefer& teil = teile[t];
        if (!letztes) {
          const std::size_t ende = n > stueck ? stueck + Folgebytes(gelesen.substr(stueck)) : n;
          teil.Weiter(gelesen.substr(vorn, ende - vorn));
          if (!teil.Gueltig()) aufhoeren = true;
          continue;
        }
        teil.Weiter(gelesen.substr(vorn));
        for (off_t weiter = stelle + static_cast<off_t>(n); n == stueck + 3 && teil.GueltigBisher();) {
          const std::size_t m = LesenAb(fd, puffer.daten(), stueck, weiter);
          if (m == 0) break;
          teil.Weiter(std::string_view(puffer.daten(), m));
          weiter += static_cast<off_t>(m);
        }
        if (!teil.GueltigBisher()) aufhoeren = true;
      }
    } catch (...) {
      std::lock_guard<std::mutex> halt(sperre);
      if (!ausnahme) ausnahme = std::current_exception();
      aufhoeren = true;
    }
  };

  AufFaeden(anzahl >= kMindestensStuecke ? std::min<std::size_t>(faeden, anzahl) : 1, arbeiter);
  if (ausnahme) std::rethrow_exception(ausnahme);
  pruefer.Weiter(anfang);
  for (const Utf8Pruefer& teil : teile) pruefer.Anhaengen(teil);
  return pruefer.Gueltig();
}

// Where a piece of a page that would begin at `bei` in `bytes` begins: after
// the first line break in the next few KiB, where a page is mostly in its
// text; or at `bei` when there is none.
constexpr std::size_t kZeilenSuche = 4096;
std::size_t Seitengrenze(const char* bytes, std::size_t bei, std::size_t ende) {
  const std::size_t bis = std::min(ende, bei + kZeilenSuche);
  const void* zeile = std::memchr(bytes + bei, '\n', bis - bei);
  return zeile == nullptr ? bei : static_cast<std::size_t>(static_cast<const char*>(zeile) - bytes) + 1;
}

// A page from `von` on, in pieces on `faeden` threads, as ParallelUmwandeln
// does with text. A page's state depends on all before it, so each thread
// reads its piece with a scanner of its own that starts fresh, as if the
// piece began in text; in the order of the pieces, `seite`, which has read
// everything before, checks that it has come to the piece's beginning in
// a state where that is so, and takes over the piece's end state; where it
// has not, it reads the piece again itself. Pieces begin after a line
// break near their nominal place, where pages are mostly in text.
Vorlauf ParallelSeite(int fd, off_t von, off_t bis, Seite& seite, const Umsetzer& umsetzer,
                      std::size_t stueck, unsigned faeden,
                      const std::function<void(std::string_view)>& schreiben) {
  const std::size_t anzahl = static_cast<std::size_t>(bis - von) / stueck;
  Vorlauf vorlauf{von, 0};
  // Once the page is known to hold such bytes, no piece needs to look.
  std::atomic<bool> nichtAscii{seite.WortlautNichtAscii()};
  InReihe(anzahl, faeden, [&](Reihe& reihe) {
    const std::unique_ptr<Umsetzer> eigener = umsetzer.Kopie();
    // The piece with the bytes the scanner may hold back before it, and
    // enough after it to find where the next piece begins.
    Puffer ein(kSeiteRueckhalt + stueck + kZeilenSuche);
    std::string aus, nochmal;
    Seite probe(*eigener);
    for (std::size_t k; reihe.Naechstes(k);) {
      const off_t nominal = von + static_cast<off_t>(k * stueck);
      const std::size_t davor = k == 0 ? 0 : kSeiteRueckhalt;
      const std::size_t soll = davor + stueck + kZeilenSuche;
      const std::size_t gelesen = LesenAb(fd, ein.daten(), soll, nominal - static_cast<off_t>(davor));
      const bool ganz = gelesen >= davor + stueck;
      std::size_t anfang = davor, ende = davor + stueck, rest = 0;
      probe.Protokollieren(nichtAscii);
      if (ganz) {
        if (k > 0) anfang = Seitengrenze(ein.daten(), davor, gelesen);
        // The last piece ends where the caller goes on; the others where
        // the next begins.
        if (k + 1 < anzahl) ende = Seitengrenze(ein.daten(), davor + stueck, gelesen);
        rest = probe.Umwandeln(std::string_view(ein.daten() + anfang, ende - anfang), false, aus);
      }
      if (!reihe.Dran(k)) return;
      if (!ganz) return reihe.Aufhoeren();
      const off_t basis = nominal - static_cast<off_t>(davor);
      const std::size_t wo = static_cast<std::size_t>(vorlauf.weiter - basis);
      std::string_view raus;
      if (wo == anfang && seite.Neutral() && !probe.FremdGesehen()) {
        seite.Fortsetzen(probe);
        raus = aus;
      } else {
        rest = seite.Umwandeln(std::string_view(ein.daten() + wo, ende - wo), false, nochmal);
        raus = nochmal;
      }
      if (!raus.empty()) schreiben(raus);
      nichtAscii = seite.WortlautNichtAscii();
      vorlauf.geschrieben += raus.size();
      vorlauf.weiter = basis + static_cast<off_t>(ende - rest);
      reihe.Weiter();
    }
  });
  return vorlauf;
}

// What a page's text and attribute values become.
std::unique_ptr<Umsetzer> SeitenUmsetzerMachen(const StromEinstellung& einstellung, Kodierung kodierung) {
  if (einstellung.alle) return AlleUmsetzer(einstellung.liste, kodierung);
  return ListenUmsetzer(einstellung.liste, kodierung);
}

// Whether converting `block`, the beginning of an input that goes on, in
// `kodierung` changes any of its bytes.
bool AendertSich(std::string_view block, Kodierung kodierung, const StromEinstellung& einstellung) {
  std::string aus;
  std::size_t rest;
  if (einstellung.seite) {
    const std::unique_ptr<Umsetzer> umsetzer = SeitenUmsetzerMachen(einstellung, kodierung);
    Seite seite(*umsetzer);
    rest = seite.Umwandeln(block, false, aus);
  } else {
    rest = Filter(einstellung.liste, kodierung, einstellung.schonend, einstellung.alle).Umwandeln(block, false, aus);
  }
  return Verschieden(block.substr(0, block.size() - rest), aus);
}

}  // namespace

std::size_t OffeneFolge(std::string_view anfang) {
  // The lead byte of a cut sequence stands among the last three bytes.
  const std::size_t n = anfang.size();
  for (std::size_t zurueck = 1; zurueck <= std::min<std::size_t>(3, n); ++zurueck) {
    const auto b = static_cast<unsigned char>(anfang[n - zurueck]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t laenge = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return laenge > zurueck ? laenge - zurueck : 0;
  }
  return 0;
}

Kodierung KodierungErkennen(std::string_view anfang, bool ganz, bool metaBeachten,
                            const std::function<bool(Utf8Pruefer&)>& rest, bool seite,
                            const std::function<void(KopfSuche&)>& kopf) {
  switch (BomAm(anfang)) {
    case Bom::Utf8: return Kodierung::Utf8;
    case Bom::Utf16oder32: throw KodierungFehler(kUtf16);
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
  if (metaBeachten)
    return (seite ? SeitenKodierung(anfang, ganz, kopf) : MetaZeichensatz(anfang)).value_or(Kodierung::Cp1252);
  return Kodierung::Cp1252;
}

namespace {

StromErgebnis Umwandeln(int fd, const StromEinstellung& einstellung,
                        const std::function<void(std::string_view)>& schreiben) {
  // A piece is always longer than the longest tail a piece can leave, so
  // every round moves on.
  const std::size_t stueck =
      std::max(einstellung.stueck, einstellung.seite ? 2 * kSeiteRueckhalt : kLaengsteReferenz);
  const std::size_t arbeit = 2 * stueck + kLaengsteReferenz;
  struct stat st {};
  if (einstellung.status != nullptr)
    st = *einstellung.status;
  else if (::fstat(fd, &st) != 0)
    st.st_mode = 0;
  const bool datei = S_ISREG(st.st_mode);
  // A file can be read twice, so a small look ahead is enough; a pipe is
  // judged by what is read before the first byte goes out, unless the
  // encoding is given. A small file gets a buffer of its own size plus
  // one byte, to see its end.
  const bool vorausLesen = !datei && !einstellung.kodierung;
  std::size_t anfangsgroesse = vorausLesen ? std::max(einstellung.fenster, arbeit) : arbeit;
  if (datei && st.st_size >= 0 && static_cast<std::uint64_t>(st.st_size) < anfangsgroesse)
    anfangsgroesse = static_cast<std::size_t>(st.st_size) + 1;
  std::optional<Stromwaechter> waechter;
  if (einstellung.fristen) waechter.emplace(*einstellung.fristen);
  const Stromwaechter* const frist = waechter ? &*waechter : nullptr;
  // Room for the rest of a UTF-8 sequence that the window cuts.
  Puffer buf(anfangsgroesse + (vorausLesen ? 3 : 0));
  std::size_t fuellung = 0;
  bool eof = vorausLesen ? Lesen(fd, buf.daten(), anfangsgroesse, fuellung, anfangsgroesse, frist)
                        : Lesen(fd, buf.daten(), buf.groesse(), fuellung,
                                std::min(buf.groesse(), stueck + kLaengsteReferenz), frist,
                                datei && st.st_size >= 0 ? static_cast<std::size_t>(st.st_size) : SIZE_MAX);
  // A sequence cut off by the end of the window says nothing either way:
  // its remaining bytes decide, or the end of the input. Only those are
  // read, so that the judgement ends with that character.
  if (vorausLesen && !eof) {
    const std::size_t bis = fuellung + OffeneFolge(std::string_view(buf.daten(), fuellung));
    eof = Lesen(fd, buf.daten(), bis, fuellung, bis, frist);
  }
  StromErgebnis ergebnis;
  ergebnis.gelesen = fuellung;
  // With --alle a page's note about bytes outside ASCII needs all of it.
  const bool bisZurAenderung =
      einstellung.bisZurAenderung && !(einstellung.alle && einstellung.seite && einstellung.liste != Liste::Rueck);

  if (einstellung.kodierung) {
    // A given encoding cannot make UTF-16 or UTF-32 bytes a text of one
    // byte per character: converting them would corrupt the file.
    if (BomAm(std::string_view(buf.daten(), fuellung)) == Bom::Utf16oder32)
      throw KodierungFehler(kUtf16);
    ergebnis.kodierung = *einstellung.kodierung;
  } else {
    std::function<bool(Utf8Pruefer&)> rest;
    std::function<void(KopfSuche&)> kopf;
    if (datei) {
      // A declaration in a long head is looked for in the rest as well.
      kopf = [&](KopfSuche& suche) {
        off_t stelle = ::lseek(fd, 0, SEEK_CUR);
        if (stelle < 0) return;
        Puffer puffer(stueck);
        for (bool weiter = true; weiter;) {
          const std::size_t m = LesenAb(fd, puffer.daten(), stueck, stelle);
          stelle += static_cast<off_t>(m);
          weiter = suche.Weiter(std::string_view(puffer.daten(), m), m < stueck);
        }
      };
      // A file can be read twice: the rest is checked now, and reading
      // goes on where it stopped. With -p, a beginning that changes in
      // either encoding that the rest may decide on needs no rest.
      rest = [&](Utf8Pruefer& pruefer) {
        const std::string_view erstes(buf.daten(), std::min(fuellung, stueck));
        if (bisZurAenderung && AendertSich(erstes, Kodierung::Utf8, einstellung) &&
            AendertSich(erstes, Kodierung::Cp1252, einstellung)) {
          ergebnis.vorzeitig = true;
          return pruefer.GueltigBisher();
        }
        const off_t hier = ::lseek(fd, 0, SEEK_CUR);
        if (hier < 0) return pruefer.GueltigBisher();
        return RestPruefen(fd, hier, st.st_size, stueck, einstellung.faeden, pruefer);
      };
    }
    ergebnis.kodierung = KodierungErkennen(std::string_view(buf.daten(), fuellung), eof,
                                           einstellung.metaBeachten, rest, einstellung.seite, kopf);
    if (ergebnis.vorzeitig) return ergebnis;
  }

  const Filter filter(einstellung.liste, ergebnis.kodierung, einstellung.schonend, einstellung.alle);
  // A byte order mark is no character of the text: it goes out as it came.
  const std::size_t bom =
      ergebnis.kodierung == Kodierung::Utf8 && BomAm(std::string_view(buf.daten(), fuellung)) == Bom::Utf8 ? 3 : 0;
  if (bom != 0) {
    schreiben(std::string_view(buf.daten(), bom));
    ergebnis.geschrieben = bom;
  }
  std::size_t anfang = bom;
  std::unique_ptr<Umsetzer> umsetzer;
  std::unique_ptr<Seite> seite;
  if (einstellung.seite) {
    umsetzer = SeitenUmsetzerMachen(einstellung, ergebnis.kodierung);
    seite = std::make_unique<Seite>(*umsetzer);
  }
  // A page goes on all cores only with converters for the other threads.
  if (datei && !eof && einstellung.faeden > 1 && (!seite || umsetzer->Kopie())) {
    // What was read so far is read again by the threads.
    const off_t jetzt = ::lseek(fd, 0, SEEK_CUR);
    const off_t von = jetzt - static_cast<off_t>(fuellung);
    if (jetzt >= 0 && st.st_size - von >= static_cast<off_t>(kMindestensStuecke * stueck)) {
      const off_t nachBom = von + static_cast<off_t>(bom);
      const Vorlauf vorlauf =
          seite ? ParallelSeite(fd, nachBom, st.st_size, *seite, *umsetzer, stueck, einstellung.faeden, schreiben)
                : ParallelUmwandeln(fd, nachBom, st.st_size, filter, stueck, einstellung.faeden, schreiben);
      if (::lseek(fd, vorlauf.weiter, SEEK_SET) < 0)
        throw TextdateiFehler(TextdateiFehler::Art::Oeffnen, errno);
      ergebnis.gelesen = static_cast<std::uint64_t>(vorlauf.weiter - von);
      ergebnis.geschrieben = bom + vorlauf.geschrieben;
      ergebnis.gleichLangGeaendert = vorlauf.gleichLangGeaendert;
      fuellung = 0;
      anfang = 0;
    }
  }
  // -p converts what it read in short steps, so that it stops soon after
  // the first change; what it reads stays large.
  const std::size_t schritt =
      bisZurAenderung ? std::max(std::min(stueck, kPruefschritt), einstellung.seite ? 2 * kSeiteRueckhalt : kLaengsteReferenz)
                      : stueck;
  std::string aus;
  for (;;) {
    if (!eof && fuellung - anfang < schritt + kLaengsteReferenz) {
      // A file that grew since it was measured needs a full-size buffer.
      std::memmove(buf.daten(), buf.daten() + anfang, fuellung - anfang);
      fuellung -= anfang;
      anfang = 0;
      buf.Mindestens(arbeit, fuellung);
      const std::size_t vorher = fuellung;
      eof = Lesen(fd, buf.daten(), buf.groesse(), fuellung, stueck + kLaengsteReferenz, frist);
      ergebnis.gelesen += fuellung - vorher;
    }
    const std::size_t ende = std::min(fuellung, anfang + schritt);
    const bool letzter = eof && ende == fuellung;
    const std::string_view block(buf.daten() + anfang, ende - anfang);
    const std::size_t rest =
        seite ? seite->Umwandeln(block, letzter, aus) : filter.Umwandeln(block, letzter, aus);
    ergebnis.geschrieben += aus.size();
    if (!filter.AendertLaenge() && !ergebnis.gleichLangGeaendert)
      ergebnis.gleichLangGeaendert =
          Verschieden(std::string_view(buf.daten() + anfang, ende - anfang - rest), aus);
    if (bisZurAenderung && Verschieden(std::string_view(buf.daten() + anfang, ende - anfang - rest), aus)) {
      ergebnis.vorzeitig = true;
      break;
    }
    if (!aus.empty()) schreiben(aus);
    if (letzter) break;
    anfang = ende - rest;
  }
  if (seite) ergebnis.wortlautNichtAscii = seite->WortlautNichtAscii();
  return ergebnis;
}

}  // namespace

StromErgebnis Stroemen(int fd, const StromEinstellung& einstellung,
                       const std::function<void(std::string_view)>& schreiben) {
  try {
    return Umwandeln(fd, einstellung, schreiben);
  } catch (const SeiteZuTief& fehler) {
    throw KodierungFehler(fehler.what());
  }
}

}  // namespace umlautix::cli
