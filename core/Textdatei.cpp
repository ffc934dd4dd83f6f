#include "Textdatei.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace umlautix {
namespace {

using Art = TextdateiFehler::Art;

class Deskriptor {
 public:
  explicit Deskriptor(int fd = -1) : fd_(fd) {}
  Deskriptor(const Deskriptor&) = delete;
  Deskriptor& operator=(const Deskriptor&) = delete;
  ~Deskriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int Freigeben() { return std::exchange(fd_, -1); }
  // Closes now and reports what close says: some file systems report a
  // failed write only here.
  int Schliessen() {
    const int ergebnis = ::close(fd_);
    fd_ = -1;
    return ergebnis;
  }

 private:
  int fd_;
};

// The names of temporary files that exist right now, for a signal handler
// to remove. Fixed slots of plain memory: the handler may neither lock nor
// allocate.
struct Eintrag {
  std::atomic<bool> belegt{false};
  std::atomic<bool> gueltig{false};
  char pfad[PATH_MAX];
};
Eintrag zwischennamen[64];

int Eintragen(const std::string& pfad) {
  if (pfad.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(zwischennamen)); ++i) {
    Eintrag& e = zwischennamen[i];
    if (e.belegt.exchange(true)) continue;
    std::memcpy(e.pfad, pfad.c_str(), pfad.size() + 1);
    e.gueltig.store(true);
    return i;
  }
  return -1;  // more saves at once than slots: this name is not looked after
}

void Austragen(int platz) {
  if (platz < 0) return;
  zwischennamen[platz].gueltig.store(false);
  zwischennamen[platz].belegt.store(false);
}

// A new file beside the target. Where the file system allows, it has no
// name while it is written, so that nothing is left when the program ends
// early, even by SIGKILL; it is named only to take the target's place.
// A name it got is removed again unless it was put in place.
class NeueDatei {
 public:
  explicit NeueDatei(const std::string& ordner) : ordner_(ordner) {
    fd_ = ::open(ordner.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    std::string muster = ordner + "/.umlautix-XXXXXX";
    fd_ = ::mkostemp(muster.data(), O_CLOEXEC);
    if (fd_ >= 0) Merken(std::move(muster));
  }
  NeueDatei(const NeueDatei&) = delete;
  NeueDatei& operator=(const NeueDatei&) = delete;
  ~NeueDatei() {
    if (fd_ >= 0) ::close(fd_);
    Entfernen();
  }
  int fd() const { return fd_; }
  const std::string& Name() const { return name_; }
  int Schliessen() { return ::close(std::exchange(fd_, -1)); }

  // Gives the unnamed file a fresh name in the folder; false with errno
  // set where it cannot have one.
  bool Benennen() {
    if (!name_.empty()) return true;
    const std::string quelle = "/proc/self/fd/" + std::to_string(fd_);
    thread_local std::mt19937 zufall{std::random_device{}()};
    for (int versuch = 0; versuch < 100; ++versuch) {
      char endung[8];
      std::snprintf(endung, sizeof endung, "%06x", static_cast<unsigned>(zufall() & 0xFFFFFF));
      std::string name = ordner_ + "/.umlautix-" + endung;
      // Registered first: a signal between the link and the registration
      // would leave the name behind.
      const int platz = Eintragen(name);
      int ergebnis = ::linkat(AT_FDCWD, quelle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      // Without /proc only a privileged process can link a descriptor.
      if (ergebnis != 0 && errno == ENOENT)
        ergebnis = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
      if (ergebnis == 0) {
        name_ = std::move(name);
        platz_ = platz;
        return true;
      }
      const int grund = errno;
      Austragen(platz);
      errno = grund;
      if (grund != EEXIST) return false;
    }
    return false;
  }
  void Behalten() {
    Austragen(std::exchange(platz_, -1));
    name_.clear();
  }
  void Entfernen() {
    if (!name_.empty()) ::unlink(name_.c_str());
    Behalten();
  }

 private:
  void Merken(std::string name) {
    platz_ = Eintragen(name);
    name_ = std::move(name);
  }

  std::string ordner_;
  std::string name_;
  int fd_ = -1;
  int platz_ = -1;
};

std::string Ordner(const std::string& pfad) {
  const auto schraegstrich = pfad.rfind('/');
  if (schraegstrich == std::string::npos) return ".";
  if (schraegstrich == 0) return "/";
  return pfad.substr(0, schraegstrich);
}

// The file a chain of symbolic links ends at; the path itself when it is
// no link. The end may not exist yet.
std::string LinkZiel(std::string pfad) {
  for (int tiefe = 0; tiefe < 40; ++tiefe) {
    struct stat st {};
    if (::lstat(pfad.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return pfad;
    std::string ziel(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t laenge = ::readlink(pfad.c_str(), ziel.data(), ziel.size());
    if (laenge < 0 || static_cast<std::size_t>(laenge) >= ziel.size()) return pfad;
    ziel.resize(static_cast<std::size_t>(laenge));
    pfad = ziel.front() == '/' ? ziel : Ordner(pfad) + '/' + ziel;
  }
  return pfad;  // a loop: opening it reports ELOOP
}

bool AllesSchreiben(int fd, std::string_view text) {
  const char* daten = text.data();
  std::size_t rest = text.size();
  while (rest > 0) {
    const ssize_t geschrieben = ::write(fd, daten, rest);
    if (geschrieben < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (geschrieben == 0) return false;
    daten += geschrieben;
    rest -= static_cast<std::size_t>(geschrieben);
  }
  return true;
}

// Clears O_NONBLOCK, so that reads and writes wait as usual again.
bool Blockierend(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

mode_t NeueDateiRechte() {
  const mode_t maske = ::umask(0);
  ::umask(maske);
  return static_cast<mode_t>(0666 & ~maske);
}

// A device or a pipe in the target's place is written into, as it always
// was: putting a new file in its place would remove it.
void InPlatzSchreiben(int fd, const Textquelle& text) {
  if (!Blockierend(fd) || !text.SchreibenNach(fd)) throw TextdateiFehler(Art::Schreiben, errno);
}

class Speichertext : public Textquelle {
 public:
  explicit Speichertext(std::string_view text) : text_(text) {}
  std::size_t Groesse() const override { return text_.size(); }
  bool SchreibenNach(int fd) const override { return AllesSchreiben(fd, text_); }

 private:
  std::string_view text_;
};

void StandSetzen(const struct stat& st, Dateistand& stand) {
  stand.geraet = st.st_dev;
  stand.inode = st.st_ino;
  stand.groesse = st.st_size;
  stand.geaendertSek = st.st_mtim.tv_sec;
  stand.geaendertNsek = st.st_mtim.tv_nsec;
  stand.statusSek = st.st_ctim.tv_sec;
  stand.statusNsek = st.st_ctim.tv_nsec;
}

// The last look before the target is replaced or written: someone else may
// have changed it, or put another file in its place, since it was read.
class Vergleich {
 public:
  Vergleich(const std::string& ziel, const Dateistand* erwartet) : ziel_(ziel), erwartet_(erwartet) {}
  void Pruefen(int fd) const {
    if (erwartet_ == nullptr) return;
    struct stat offen {}, name {};
    Dateistand jetzt;
    if (::fstat(fd, &offen) != 0 || ::stat(ziel_.c_str(), &name) != 0)
      throw TextdateiFehler(Art::Veraendert, errno);
    StandSetzen(offen, jetzt);
    const Dateistand& e = *erwartet_;
    if (name.st_dev != offen.st_dev || name.st_ino != offen.st_ino || jetzt.geraet != e.geraet ||
        jetzt.inode != e.inode || jetzt.groesse != e.groesse ||
        jetzt.geaendertSek != e.geaendertSek || jetzt.geaendertNsek != e.geaendertNsek ||
        jetzt.statusSek != e.statusSek || jetzt.statusNsek != e.statusNsek)
      throw TextdateiFehler(Art::Veraendert, 0);
  }

 private:
  const std::string& ziel_;
  const Dateistand* erwartet_;
};

// The names of a file's extended attributes (ACLs among them); none where
// the file system keeps none, nothing at all where they cannot be listed.
bool AttributNamen(int fd, std::vector<std::string>& namen) {
  namen.clear();
  for (;;) {
    const ssize_t groesse = ::flistxattr(fd, nullptr, 0);
    if (groesse < 0) return errno == ENOTSUP;
    std::string liste(static_cast<std::size_t>(groesse), '\0');
    const ssize_t laenge = ::flistxattr(fd, liste.data(), liste.size());
    if (laenge < 0 && errno == ERANGE) continue;  // grew in between
    if (laenge < 0) return false;
    liste.resize(static_cast<std::size_t>(laenge));
    for (std::size_t anfang = 0; anfang < liste.size();) {
      const std::size_t ende = liste.find('\0', anfang);
      namen.push_back(liste.substr(anfang, ende - anfang));
      anfang = ende == std::string::npos ? liste.size() : ende + 1;
    }
    return true;
  }
}

// Gives the new file exactly the extended attributes of the old one: it
// may have inherited some from the folder (a default ACL) that the old
// file lacks.
bool AttributeUebernehmen(int von, int nach) {
  std::vector<std::string> alte, neue;
  if (!AttributNamen(von, alte) || !AttributNamen(nach, neue)) return false;
  for (const std::string& name : neue) {
    if (std::find(alte.begin(), alte.end(), name) == alte.end() &&
        ::fremovexattr(nach, name.c_str()) != 0)
      return false;
  }
  for (const std::string& name : alte) {
    const ssize_t groesse = ::fgetxattr(von, name.c_str(), nullptr, 0);
    if (groesse < 0) return false;
    std::string wert(static_cast<std::size_t>(groesse), '\0');
    const ssize_t laenge = ::fgetxattr(von, name.c_str(), wert.data(), wert.size());
    if (laenge < 0) return false;
    if (::fsetxattr(nach, name.c_str(), wert.data(), static_cast<std::size_t>(laenge), 0) != 0)
      return false;
  }
  return true;
}

// Makes the new file the old one in all but its content: owner, group,
// permissions and extended attributes. False where one of them cannot be
// kept, for a user who may not give a file away, say.
bool EigenschaftenUebernehmen(int alt, const struct stat& altSt, int neu) {
  // Ownership first: changing it clears set-id bits that fchmod then sets.
  if (::fchown(neu, altSt.st_uid, altSt.st_gid) != 0) return false;
  if (!AttributeUebernehmen(alt, neu)) return false;
  if (::fchmod(neu, altSt.st_mode & 07777) != 0) return false;
  struct stat neuSt {};
  return ::fstat(neu, &neuSt) == 0 && neuSt.st_uid == altSt.st_uid &&
         neuSt.st_gid == altSt.st_gid && (neuSt.st_mode & 07777) == (altSt.st_mode & 07777);
}

// Writes a regular file through its own name, keeping everything but the
// content. The room for the new text is taken first, so that a full disk
// refuses before a byte of the old text changes.
void DateiUeberschreiben(Deskriptor& datei, const Textquelle& text, const Vergleich& vergleich) {
  const int fd = datei.get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw TextdateiFehler(Art::Schreiben, errno);
  vergleich.Pruefen(fd);
  const std::size_t groesse = text.Groesse();
  if (groesse > 0) {
    const int fehler = ::posix_fallocate(fd, 0, static_cast<off_t>(groesse));
    // A file system that cannot reserve room at all (EOPNOTSUPP, or EBADF
    // from the C library's fallback on a write-only file) is written as it
    // always was.
    if (fehler != 0 && fehler != EOPNOTSUPP && fehler != ENOSYS && fehler != EBADF) {
      // Whatever the reservation appended goes again; the old text is whole.
      // The reservation's error is the one to report, whether this works or
      // not.
      [[maybe_unused]] const int abgeschnitten = ::ftruncate(fd, st.st_size);
      throw TextdateiFehler(Art::Schreiben, fehler);
    }
  }
  if (!text.SchreibenNach(fd)) throw TextdateiFehler(Art::Schreiben, errno);
  if (::ftruncate(fd, static_cast<off_t>(groesse)) != 0)
    throw TextdateiFehler(Art::Schreiben, errno);
  if (::fsync(fd) != 0 && errno != EINVAL) throw TextdateiFehler(Art::Schreiben, errno);
  if (datei.Schliessen() != 0) throw TextdateiFehler(Art::Schreiben, errno);
}

}  // namespace

TextdateiFehler::TextdateiFehler(Art art, int fehlernummer)
    : art_(art), fehlernummer_(fehlernummer) {}

const char* TextdateiFehler::what() const noexcept {
  switch (art_) {
    case Art::Oeffnen: return "text file cannot be opened";
    case Art::Erstellen: return "text file cannot be created";
    case Art::Schreiben: return "text file write error";
    case Art::Kapazitaet: return "text too large";
    case Art::Geraet: return "a device is not a text file";
    case Art::KeineDaten: return "no data within the time allowed";
    case Art::Veraendert: return "the file was changed by someone else";
  }
  return "text file error";
}

std::string ZeilenumbruecheVereinheitlichen(std::string bytes) {
  const std::size_t n = bytes.size();
  const char* const b = bytes.data();
  // Most files are already CR LF or have no line breaks at all: count
  // first, and give the bytes back untouched when nothing changes.
  std::size_t zusaetzlich = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool loseLf = b[i] == '\n' && (i == 0 || b[i - 1] != '\r');
    const bool loseCr = b[i] == '\r' && (i + 1 == n || b[i + 1] != '\n');
    zusaetzlich += static_cast<std::size_t>(loseLf) + static_cast<std::size_t>(loseCr);
  }
  if (zusaetzlich == 0) return bytes;

  std::string text(n + zusaetzlich, '\0');
  char* aus = text.data();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = b[i];
    if (c == '\r' || c == '\n') {
      *aus++ = '\r';
      *aus++ = '\n';
      if (c == '\r' && i + 1 < n && b[i + 1] == '\n') ++i;
    } else {
      *aus++ = c;
    }
  }
  return text;
}

std::string TextdateiLesen(const std::string& pfad, std::size_t hoechstens,
                           Lesefristen fristen) {
  // Non-blocking, so that a named pipe without a writer cannot hang the
  // program in open().
  Deskriptor datei(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (datei.get() < 0) throw TextdateiFehler(Art::Oeffnen, errno);
  struct stat st {};
  if (::fstat(datei.get(), &st) != 0) throw TextdateiFehler(Art::Oeffnen, errno);
  if (S_ISDIR(st.st_mode)) throw TextdateiFehler(Art::Oeffnen, EISDIR);
  // A device has no end of its own (/dev/zero) or waits for input
  // (a terminal); none of them holds a document.
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) throw TextdateiFehler(Art::Geraet, 0);
  // A pipe stays non-blocking and is waited for below, within the fristen;
  // a regular file is read as usual.
  const bool strom = !S_ISREG(st.st_mode);
  if (!strom && !Blockierend(datei.get())) throw TextdateiFehler(Art::Oeffnen, errno);
  const auto groesse = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
  if (groesse > hoechstens) throw TextdateiFehler(Art::Kapazitaet, 0);

  const Stromwaechter waechter(fristen);

  // Room for one byte more than the file has, so that a file that grew
  // since fstat is noticed and read on; never more than one byte beyond
  // hoechstens, which is enough to tell that the text is too large.
  std::string roh(groesse + 1, '\0');
  std::size_t gelesen = 0;
  for (;;) {
    if (gelesen == roh.size()) {
      if (roh.size() > hoechstens) throw TextdateiFehler(Art::Kapazitaet, 0);
      roh.resize(std::min(std::max<std::size_t>(roh.size() * 2, 65536), hoechstens + 1));
    }
    const ssize_t n = ::read(datei.get(), roh.data() + gelesen, roh.size() - gelesen);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (strom && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        waechter.Warten(datei.get());
        continue;
      }
      throw TextdateiFehler(Art::Oeffnen, errno);
    }
    if (n == 0) break;
    gelesen += static_cast<std::size_t>(n);
  }
  if (gelesen > hoechstens) throw TextdateiFehler(Art::Kapazitaet, 0);
  roh.resize(gelesen);

  std::string text = ZeilenumbruecheVereinheitlichen(std::move(roh));
  if (text.size() > hoechstens) throw TextdateiFehler(Art::Kapazitaet, 0);
  return text;
}

Stromwaechter::Stromwaechter(Lesefristen fristen)
    : ende_(std::chrono::steady_clock::now() + fristen.gesamt), pause_(fristen.pause) {}

void Stromwaechter::Warten(int fd) const {
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
      ende_ - std::chrono::steady_clock::now());
  if (rest.count() <= 0) throw TextdateiFehler(Art::KeineDaten, 0);
  pollfd bereit{fd, POLLIN, 0};
  const int ergebnis = ::poll(&bereit, 1, static_cast<int>(std::min(rest, pause_).count()));
  if (ergebnis < 0 && errno != EINTR) throw TextdateiFehler(Art::Oeffnen, errno);
  if (ergebnis == 0) throw TextdateiFehler(Art::KeineDaten, 0);
}

TextdateiLeser::TextdateiLeser(const std::string& pfad, std::size_t hoechstens)
    : fd_(-1), groesse_(0), hoechstens_(hoechstens) {
  // Opened as TextdateiLesen opens; anything but a regular file is left to
  // it, which waits for a pipe within its time limits.
  Deskriptor datei(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (datei.get() < 0) throw TextdateiFehler(Art::Oeffnen, errno);
  struct stat st {};
  if (::fstat(datei.get(), &st) != 0) throw TextdateiFehler(Art::Oeffnen, errno);
  if (S_ISDIR(st.st_mode)) throw TextdateiFehler(Art::Oeffnen, EISDIR);
  if (!S_ISREG(st.st_mode)) throw TextdateiFehler(Art::Geraet, 0);
  if (!Blockierend(datei.get())) throw TextdateiFehler(Art::Oeffnen, errno);
  groesse_ = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
  if (groesse_ > hoechstens) throw TextdateiFehler(Art::Kapazitaet, 0);
  // Only a file that may outgrow the limit once its line breaks are CR LF
  // needs counting.
  if (groesse_ <= hoechstens / 2) gezaehlt_ = groesse_;
  fd_ = datei.Freigeben();
}

TextdateiLeser::~TextdateiLeser() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextdateiLeser::Zaehlen(std::size_t block) {
  if (gezaehlt_ >= groesse_) return false;
  puffer_.resize(std::min(std::max<std::size_t>(block, 1), groesse_ - gezaehlt_));
  ssize_t n;
  do {
    n = ::pread(fd_, puffer_.data(), puffer_.size(), static_cast<off_t>(gezaehlt_));
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw TextdateiFehler(Art::Oeffnen, errno);
  const char* anfang = puffer_.data();
  const char* ende = anfang + n;
  // Every CR or LF that is not part of a CR LF pair grows by one.
  laengeMitCrLf_ += static_cast<std::size_t>(n);
  if (n > 0 && crGezaehlt_ && *anfang != '\n') ++laengeMitCrLf_;
  for (const char* p = anfang; p < ende; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(ende - p)));
    if (!p) break;
    if (p == anfang ? !crGezaehlt_ : p[-1] != '\r') ++laengeMitCrLf_;
  }
  for (const char* p = anfang; p < ende; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(ende - p)));
    if (!p) break;
    if (p + 1 < ende && p[1] != '\n') ++laengeMitCrLf_;
  }
  if (n > 0) crGezaehlt_ = ende[-1] == '\r';
  // A file that shrank since it was opened ends the count where it ends.
  gezaehlt_ = n > 0 ? gezaehlt_ + static_cast<std::size_t>(n) : groesse_;
  if (gezaehlt_ >= groesse_ && crGezaehlt_) ++laengeMitCrLf_;
  if (laengeMitCrLf_ > hoechstens_) throw TextdateiFehler(Art::Kapazitaet, 0);
  return gezaehlt_ < groesse_;
}

bool TextdateiLeser::Weiter(std::string& ziel, std::size_t block) {
  puffer_.resize(block > 0 ? block : 1);
  ssize_t n;
  do {
    n = ::read(fd_, puffer_.data(), puffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw TextdateiFehler(Art::Oeffnen, errno);
  if (n == 0) return false;
  const char* b = puffer_.data();
  const auto ende = static_cast<std::size_t>(n);
  const std::size_t vorher = ziel.size();
  std::size_t i = 0;
  if (crDavor_ && b[0] == '\n') i = 1;
  crDavor_ = false;
  while (i < ende) {
    std::size_t lauf = i;
    while (lauf < ende && b[lauf] != '\r' && b[lauf] != '\n') ++lauf;
    ziel.append(b + i, lauf - i);
    if (lauf == ende) break;
    ziel += "\r\n";
    if (b[lauf] == '\r') {
      if (lauf + 1 == ende) crDavor_ = true;
      else if (b[lauf + 1] == '\n') ++lauf;
    }
    i = lauf + 1;
  }
  // Held to the limit after the line breaks are made CR LF, also where the
  // file grew since it was opened.
  ausgegeben_ += ziel.size() - vorher;
  if (ausgegeben_ > hoechstens_) throw TextdateiFehler(Art::Kapazitaet, 0);
  return true;
}

bool DateistandLesen(int fd, Dateistand& stand) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  StandSetzen(st, stand);
  return true;
}

void TextdateiSchreiben(const std::string& pfad, std::string_view text) {
  TextdateiSchreiben(pfad, Speichertext(text));
}

void TextdateiSchreiben(const std::string& pfad, const Textquelle& text,
                        const Dateistand* erwartet) {
  const std::string ziel = LinkZiel(pfad);
  const Vergleich vergleich(ziel, erwartet);

  // Whether the target can be written is asked of the target itself, before
  // anything is written: a read-only file or file system, or a folder of
  // that name, refuses here. Without O_TRUNC nothing changes yet.
  Deskriptor alt(::open(ziel.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat altSt {};
  const bool vorhanden = alt.get() >= 0;
  if (!vorhanden && errno == ENOENT && erwartet != nullptr) throw TextdateiFehler(Art::Veraendert, 0);
  if (!vorhanden && errno != ENOENT) throw TextdateiFehler(Art::Erstellen, errno);
  if (vorhanden && ::fstat(alt.get(), &altSt) != 0) throw TextdateiFehler(Art::Erstellen, errno);
  if (vorhanden && !S_ISREG(altSt.st_mode)) {
    InPlatzSchreiben(alt.get(), text);
    return;
  }

  // A second name would keep the old text after a rename, and only root
  // may give the new file someone else's ownership.
  if (vorhanden && (altSt.st_nlink > 1 || (::geteuid() != 0 && altSt.st_uid != ::geteuid()))) {
    DateiUeberschreiben(alt, text, vergleich);
    return;
  }

  NeueDatei neu(Ordner(ziel));
  if (neu.fd() < 0) {
    // A folder the user may not write still lets a writable file in it be
    // saved, as it always could.
    if (vorhanden) {
      DateiUeberschreiben(alt, text, vergleich);
      return;
    }
    throw TextdateiFehler(Art::Erstellen, errno);
  }

  if (!text.SchreibenNach(neu.fd())) throw TextdateiFehler(Art::Schreiben, errno);
  // After the write, which clears set-id bits.
  if (!vorhanden) {
    (void)::fchmod(neu.fd(), NeueDateiRechte());
  } else if (!EigenschaftenUebernehmen(alt.get(), altSt, neu.fd())) {
    neu.Entfernen();
    DateiUeberschreiben(alt, text, vergleich);
    return;
  }
  // A file system that cannot sync at all (EINVAL) has nothing to report.
  if (::fsync(neu.fd()) != 0 && errno != EINVAL) throw TextdateiFehler(Art::Schreiben, errno);
  if (!neu.Benennen()) {
    if (!vorhanden) throw TextdateiFehler(Art::Erstellen, errno);
    DateiUeberschreiben(alt, text, vergleich);
    return;
  }
  if (neu.Schliessen() != 0) throw TextdateiFehler(Art::Schreiben, errno);

  if (vorhanden) vergleich.Pruefen(alt.get());
  if (::rename(neu.Name().c_str(), ziel.c_str()) != 0) {
    // Where the name cannot be replaced (a sticky folder, a file mounted
    // over), the text still goes into the file itself.
    const int grund = errno;
    neu.Entfernen();
    if (!vorhanden) throw TextdateiFehler(Art::Erstellen, grund);
    DateiUeberschreiben(alt, text, vergleich);
    return;
  }
  neu.Behalten();

  // The new name itself must reach the disk too; a failure here cannot
  // harm the text, which is already in place.
  Deskriptor ordner(::open(Ordner(ziel).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (ordner.get() >= 0) (void)::fsync(ordner.get());
}

void ZwischendateienEntfernen() noexcept {
  for (Eintrag& e : zwischennamen)
    if (e.gueltig.load()) ::unlink(e.pfad);
}

std::string Systemgrund(int fehlernummer) {
  // The program speaks German whatever the user's locale; where the system
  // has no German messages, its English ones stand in.
  static const locale_t deutsch =
      ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  static const locale_t ersatz =
      ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  const locale_t sprache = deutsch ? deutsch : ersatz;
  std::string grund = sprache ? ::strerror_l(fehlernummer, sprache) : std::strerror(fehlernummer);
  while (!grund.empty() && (grund.back() == ' ' || grund.back() == '.')) grund.pop_back();
  return grund;
}

}  // namespace umlautix
