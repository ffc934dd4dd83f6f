#include "Auftrag.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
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

// The converted text of a file that is rewritten in place. The safe save
// takes the whole text at once; a large one is kept in an unnamed file
// beside the target and handed over mapped, so that memory stays small
// whatever the size of the file.
class Ablage {
 public:
  explicit Ablage(std::string ordner) : ordner_(std::move(ordner)) {}
  Ablage(const Ablage&) = delete;
  Ablage& operator=(const Ablage&) = delete;
  ~Ablage() {
    if (abbild_ != nullptr) ::munmap(abbild_, laenge_);
    if (fd_ >= 0) ::close(fd_);
  }

  void Anhaengen(std::string_view bytes) {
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

  std::string_view Inhalt() {
    if (fd_ < 0) return speicher_;
    if (laenge_ == 0) return {};
    void* abbild = ::mmap(nullptr, laenge_, PROT_READ, MAP_SHARED, fd_, 0);
    if (abbild == MAP_FAILED) throw TextdateiFehler(Art::Erstellen, errno);
    abbild_ = abbild;
    return {static_cast<const char*>(abbild), laenge_};
  }

 private:
  static constexpr std::size_t kImSpeicher = std::size_t{16} << 20;

  void Oeffnen() {
    fd_ = ::open(ordner_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      std::string muster = ordner_ + "/.umlautix-XXXXXX";
      fd_ = ::mkostemp(muster.data(), O_CLOEXEC);
      if (fd_ < 0) throw TextdateiFehler(Art::Erstellen, errno);
      ::unlink(muster.c_str());
    }
  }

  void Schreiben(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw TextdateiFehler(Art::Schreiben, n < 0 ? errno : ENOSPC);
      bytes.remove_prefix(static_cast<std::size_t>(n));
      laenge_ += static_cast<std::size_t>(n);
    }
  }

  std::string ordner_;
  std::string speicher_;
  int fd_ = -1;
  std::size_t laenge_ = 0;
  void* abbild_ = nullptr;
};

class Eingabe {
 public:
  explicit Eingabe(const std::string& pfad) {
    if (pfad == "-") {
      fd_ = STDIN_FILENO;
      return;
    }
    fd_ = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw TextdateiFehler(Art::Oeffnen, errno);
    eigen_ = true;
  }
  Eingabe(const Eingabe&) = delete;
  Eingabe& operator=(const Eingabe&) = delete;
  ~Eingabe() {
    if (eigen_) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool eigen_ = false;
};

}  // namespace

AusgabeFehler::AusgabeFehler(int fehlernummer)
    : std::runtime_error("standard output"), fehlernummer_(fehlernummer) {}

void AufAusgabe(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw AusgabeFehler(n < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

Bericht Bearbeiten(const Fund& fund, const Einstellungen& einstellung,
                   const std::function<void(std::string_view)>& ausgabe) {
  Bericht bericht;
  if (!fund.fehler.empty()) {
    bericht.fehler = fund.fehler;
    bericht.fehlgeschlagen = true;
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
    Eingabe eingabe(fund.pfad);
    switch (einstellung.ziel) {
      case Ziel::Ausgabe:
        bericht.geaendert = Stroemen(eingabe.fd(), strom, ausgabe).Geaendert();
        break;
      case Ziel::Pruefen:
        bericht.geaendert = Stroemen(eingabe.fd(), strom, [](std::string_view) {}).Geaendert();
        if (bericht.geaendert) bericht.ausgabe = fund.pfad + '\n';
        break;
      case Ziel::VorOrt: {
        Ablage ablage(Ordner(fund.pfad));
        bericht.geaendert =
            Stroemen(eingabe.fd(), strom, [&](std::string_view b) { ablage.Anhaengen(b); })
                .Geaendert();
        // A file with nothing to convert keeps its time stamp.
        if (bericht.geaendert) TextdateiSchreiben(fund.pfad, ablage.Inhalt());
        break;
      }
    }
  } catch (const TextdateiFehler& fehler) {
    bericht.fehler = Dateimeldung(fehler, standard ? std::string("Standardeingabe") : fund.pfad);
    bericht.fehlgeschlagen = true;
  } catch (const KodierungFehler& fehler) {
    bericht.fehler = MitPunkt(fund.pfad + ": " + fehler.what());
    bericht.fehlgeschlagen = true;
  }
  return bericht;
}

}  // namespace umlautix::cli
