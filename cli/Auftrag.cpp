#include "Auftrag.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Meldungen.h"
#include "Textdatei.h"

namespace umlautix::cli {
namespace {

using Art = TextdateiFehler::Art;

std::string Ordner(const std::string& pfad) {
  const auto schraegstrich = pfad.rfind('/');
  if (schraegstrich == std::string::npos) return ".";
  return schraegstrich == 0 ? "/" : pfad.substr(0, schraegstrich);
}

// A folder open for the lifetime of this object (or none, -1).
class Halter {
 public:
  explicit Halter(int fd = -1) : fd_(fd) {}
  Halter(const Halter&) = delete;
  Halter& operator=(const Halter&) = delete;
  ~Halter() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool AllesNach(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The converted text of a file that is rewritten in place, or of a named
// pipe, held back until the pipe has ended. A large one is kept in an
// unnamed file and handed on in mapped windows, so that memory stays small
// whatever the size of the file. That file lies beside the target where it
// may (the folder open as `ordner`), else in the temporary folder: a
// folder the user may not write must not stop a large file that a small
// one in the same place would not. More than `hoechstens` bytes raise
// Kapazitaet.
class Ablage : public Textquelle {
  // A window of the held file, unmapped also where the one it is handed to
  // throws (standard output gone), and without touching errno.
  struct Abbild {
    Abbild(void* a, std::size_t g) : adresse(a), groesse(g) {}
    Abbild(const Abbild&) = delete;
    Abbild& operator=(const Abbild&) = delete;
    ~Abbild() {
      const int grund = errno;
      ::munmap(adresse, groesse);
      errno = grund;
    }
    void* adresse;
    std::size_t groesse;
  };

 public:
  explicit Ablage(int ordner, std::size_t hoechstens = SIZE_MAX) : ordner_(ordner), hoechstens_(hoechstens) {}
  Ablage(const Ablage&) = delete;
  Ablage& operator=(const Ablage&) = delete;
  ~Ablage() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void Anhaengen(std::string_view bytes) {
    if (Groesse() + bytes.size() > hoechstens_) throw TextdateiFehler(Art::Kapazitaet, 0);
    if (fd_ < 0 && speicher_.size() + bytes.size() <= kImSpeicher) {
      speicher_ += bytes;
      return;
    }
    if (fd_ < 0) {
      Oeffnen();
      Schreiben(speicher_);
      std::string().swap(speicher_);
    }
    Schreiben(bytes);
  }

  std::size_t Groesse() const override { return fd_ < 0 ? speicher_.size() : laenge_; }

  bool Teil(int ziel, std::size_t von, std::size_t laenge) const override {
    return Abgeben(von, laenge, [ziel](std::string_view bytes) { return AllesNach(ziel, bytes); });
  }

  bool Gleich(int fd) const override {
    std::size_t stelle = 0;
    return Abgeben(0, Groesse(), [&](std::string_view bytes) {
      const bool gleich = GleicheBytes(fd, stelle, bytes);
      stelle += bytes.size();
      return gleich;
    });
  }

  // Hands every byte on in order; false with errno set where `weiter` or
  // the held file failed.
  template <typename F>
  bool Abgeben(std::size_t von, std::size_t laenge, F&& weiter) const {
    if (fd_ < 0) return weiter(std::string_view(speicher_).substr(von, laenge));
    const std::size_t bis = von + laenge;
    // Windows start at multiples of their size, which the page size divides.
    for (std::size_t fenster = von / kFenster * kFenster; fenster < bis; fenster += kFenster) {
      const std::size_t groesse = std::min(kFenster, laenge_ - fenster);
      void* abbild = ::mmap(nullptr, groesse, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(fenster));
      if (abbild == MAP_FAILED) return false;
      const Abbild frei{abbild, groesse};
      (void)::madvise(abbild, groesse, MADV_SEQUENTIAL);
      const std::size_t anfang = std::max(von, fenster), ende = std::min(bis, fenster + groesse);
      if (!weiter(std::string_view(static_cast<const char*>(abbild) + (anfang - fenster), ende - anfang)))
        return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kImSpeicher = std::size_t{16} << 20;
  static constexpr std::size_t kFenster = std::size_t{8} << 20;  // a multiple of the page size

  void Oeffnen() {
    if (ordner_ >= 0) fd_ = UnbenannteDatei(ordner_);
    int grund = ordner_ >= 0 ? errno : 0;
    const char* tmp = std::getenv("TMPDIR");
    for (const char* ort : {tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", "/tmp"}) {
      if (fd_ >= 0) return;
      const Halter ordner(::open(ort, O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (ordner.fd() >= 0) fd_ = UnbenannteDatei(ordner.fd());
      if (fd_ < 0 && grund == 0) grund = errno;
    }
    if (fd_ < 0) throw TextdateiFehler(Art::Schreiben, grund);
  }

  void Schreiben(std::string_view bytes) {
    if (!AllesNach(fd_, bytes)) throw TextdateiFehler(Art::Schreiben, errno);
    laenge_ += bytes.size();
  }

  int ordner_;
  std::size_t hoechstens_;
  std::string speicher_;
  int fd_ = -1;
  std::size_t laenge_ = 0;
};

// A pipe or socket named for -i.
struct KeineDatei {};

// What a walk leaves as it is, found so only when it is opened: the note.
struct Bleibt {
  std::string hinweis;
};

// An input named on the command line, or standard input. Opened without
// waiting, so that a named pipe without a writer cannot hold the run.
class Eingabe {
 public:
  // A file found in a walk is opened in its folder, and must be a regular
  // file itself: anything else there has come since the walk.
  Eingabe(const Fund& fund, const std::string& pfad, Ziel ziel) {
    if (pfad == "-") {
      fd_ = STDIN_FILENO;
      return;
    }
    constexpr int kLesen = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    fd_ = fund.ordner ? ::openat(fund.ordner->fd(), fund.name.c_str(), kLesen | O_NOFOLLOW)
                      : ::open(pfad.c_str(), kLesen);
    if (fd_ < 0 && fund.ordner && errno == ELOOP) throw Bleibt{LinkHinweis(fund.pfad)};
    if (fd_ < 0) throw TextdateiFehler(Art::Oeffnen, errno);
    eigen_ = true;
    struct stat& st = st_;
    if (::fstat(fd_, &st) != 0) throw TextdateiFehler(Art::Oeffnen, errno);
    if (fund.ordner && !S_ISREG(st.st_mode)) throw Bleibt{KeineDateiHinweis(fund.pfad)};
    if (S_ISDIR(st.st_mode)) throw TextdateiFehler(Art::Oeffnen, EISDIR);
    // The editor's rule: a device has no end of its own (/dev/zero) or
    // waits for input (a terminal), and holds no document.
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) throw TextdateiFehler(Art::Geraet, 0);
    if (!S_ISREG(st.st_mode)) {
      // A pipe or socket cannot be rewritten in place; read, it is waited
      // for as the editor waits for one.
      if (ziel == Ziel::VorOrt) throw KeineDatei();
      strom_ = true;
      return;
    }
    // O_NONBLOCK stays: a regular file's reads wait all the same (where
    // a file system should answer EAGAIN, the read clears it).
    stand_ = DateistandVon(st);
  }
  Eingabe(const Eingabe&) = delete;
  Eingabe& operator=(const Eingabe&) = delete;
  ~Eingabe() {
    if (eigen_) ::close(fd_);
  }
  int fd() const { return fd_; }
  bool Strom() const { return strom_; }
  // The file as it was opened.
  const Dateistand& Stand() const { return stand_; }
  const struct stat& Status() const { return st_; }
  // The descriptor, to be closed by the caller from now on.
  int Freigeben() {
    eigen_ = false;
    return fd_;
  }

 private:
  int fd_ = -1;
  bool eigen_ = false;
  bool strom_ = false;
  Dateistand stand_;
  struct stat st_ {};
};

}  // namespace

AusgabeFehler::AusgabeFehler(int fehlernummer)
    : std::runtime_error("standard output"), fehlernummer_(fehlernummer) {}

void AufAusgabe(std::string_view bytes) {
  if (!AllesNach(STDOUT_FILENO, bytes)) throw AusgabeFehler(errno);
}

Bericht Bearbeiten(const Fund& fund, const Einstellungen& einstellung,
                   const std::function<void(std::string_view)>& ausgabe) {
  Bericht bericht;
  if (!fund.fehler.empty()) {
    bericht.fehler = fund.fehler;
    bericht.fehlgeschlagen = !fund.hinweis;
    return bericht;
  }
  const bool standard = fund.pfad == "-";
  const bool seite = standard ? einstellung.seite : IstSeite(fund.pfad);
  StromEinstellung strom = einstellung.strom;
  strom.seite = seite && !einstellung.alsText;
  // Standard input has no name to tell HTML by; a declaration in it is
  // the best there is.
  strom.metaBeachten = standard || seite;

  try {
    // A file found in a walk needs no path: it is reached through its folder.
    const Zugang zugang(fund.ordner ? std::string() : fund.pfad);
    Eingabe eingabe(fund, zugang.Pfad(), einstellung.ziel);
    // Another name of a file that is worked on already.
    if (einstellung.einmal != nullptr && !einstellung.einmal->Nehmen(fund, eingabe.Status())) return bericht;
    if (eingabe.Strom()) strom.fristen = Lesefristen{};
    if (fund.pfad != "-") {
      strom.status = &eingabe.Status();
      bericht.datei = Schluessel{eingabe.Status().st_dev, eingabe.Status().st_ino};
    }
    StromErgebnis ergebnis;
    switch (einstellung.ziel) {
      case Ziel::Ausgabe:
        if (eingabe.Strom()) {
          // A named pipe may be refused for its time limits when much has
          // come already: what it gave goes out only once it has ended, so
          // that a refused one writes nothing, and no more than a bounded
          // amount is ever held.
          Ablage gehalten(-1, kPipeHoechstens);
          ergebnis = Stroemen(eingabe.fd(), strom, [&](std::string_view b) { gehalten.Anhaengen(b); });
          if (!gehalten.Abgeben(0, gehalten.Groesse(), [&](std::string_view b) {
                ausgabe(b);
                return true;
              }))
            throw TextdateiFehler(TextdateiFehler::Art::Schreiben, errno);
        } else {
          ergebnis = Stroemen(eingabe.fd(), strom, ausgabe);
        }
        bericht.geaendert = ergebnis.Geaendert();
        break;
      case Ziel::Pruefen:
        // One change is enough to name the file: reading stops at the
        // piece that holds the first.
        strom.bisZurAenderung = true;
        ergebnis = Stroemen(eingabe.fd(), strom, [](std::string_view) {});
        bericht.geaendert = ergebnis.Geaendert();
        if (bericht.geaendert) bericht.ausgabe = fund.pfad + (einstellung.null ? '\0' : '\n');
        break;
      case Ziel::VorOrt: {
        const Halter benannt(fund.ordner ? -1 : ::open(Ordner(zugang.Pfad()).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        Ablage ablage(fund.ordner ? fund.ordner->fd() : benannt.fd());
        ergebnis = Stroemen(eingabe.fd(), strom, [&](std::string_view b) { ablage.Anhaengen(b); });
        bericht.geaendert = ergebnis.Geaendert();
        // A file with nothing to convert keeps its time stamp.
        if (!bericht.geaendert) break;
        if (einstellung.vorDemSpeichern) einstellung.vorDemSpeichern(fund.pfad);
        if (fund.ordner && einstellung.stapeln) {
          auto ersetzung = Ersetzung::Vorbereiten(fund.ordner->fd(), fund.name, eingabe.Freigeben(),
                                                  eingabe.Status(), ablage, &einstellung.beimSpeichern,
                                                  fund.ordner->Sicherungen() || einstellung.sicherungenAnderswo);
          if (ersetzung) bericht.wartend.reset(new Wartend{std::move(ersetzung), fund.ordner, fund.pfad});
        } else if (fund.ordner)
          TextdateiSchreibenIn(fund.ordner->fd(), fund.name, ablage, &eingabe.Stand(), &einstellung.beimSpeichern);
        else
          TextdateiSchreiben(zugang.Pfad(), ablage, &eingabe.Stand());
        break;
      }
    }
    // --alle cannot make such a page pure ASCII; it shows right only where
    // the server announces its encoding. A note, not a failure.
    if (strom.alle && strom.liste != Liste::Rueck && ergebnis.wortlautNichtAscii)
      bericht.fehler = WortlautHinweis(fund.pfad, ergebnis.kodierung);
  } catch (const TextdateiFehler& fehler) {
    bericht.fehler = Dateimeldung(fehler, fund.pfad);
    bericht.fehlgeschlagen = true;
  } catch (const KodierungFehler& fehler) {
    bericht.fehler = MitPunkt(Benannt(fund.pfad) + ": " + fehler.what());
    bericht.fehlgeschlagen = true;
  } catch (const Bleibt& bleibt) {
    bericht.fehler = bleibt.hinweis;
  } catch (const KeineDatei&) {
    bericht.fehler = Benannt(fund.pfad) +
                     " kann nicht an Ort und Stelle umgeschrieben werden. Sie ist keine "
                     "gew\xC3\xB6hnliche Datei.";
    bericht.fehlgeschlagen = true;
  }
  return bericht;
}

}  // namespace umlautix::cli
