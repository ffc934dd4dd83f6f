#include "Textdatei.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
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
// to remove: each a name in a folder that the save holds open. Fixed slots
// of plain memory: the handler may neither lock nor allocate.
struct Eintrag {
  std::atomic<bool> belegt{false};
  std::atomic<bool> gueltig{false};
  int ordner = -1;
  char name[NAME_MAX + 1];
};
Eintrag zwischennamen[64];

int Eintragen(int ordner, const std::string& name) {
  if (name.size() > NAME_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(zwischennamen)); ++i) {
    Eintrag& e = zwischennamen[i];
    if (e.belegt.exchange(true)) continue;
    e.ordner = ordner;
    std::memcpy(e.name, name.c_str(), name.size() + 1);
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

// How many writes through a file's name are under way, and the signal that
// came during one: the program ends only once each of them is whole.
std::atomic<int> haltende{0};
std::atomic<int> anstehend{0};

// Holds SIGINT, SIGTERM, SIGHUP and SIGPIPE back while it lives, where the
// program's handler asks AbbruchAufschieben; the last one to go delivers a
// signal that came meanwhile.
class Abbruchsperre {
 public:
  Abbruchsperre() { haltende.fetch_add(1); }
  Abbruchsperre(const Abbruchsperre&) = delete;
  Abbruchsperre& operator=(const Abbruchsperre&) = delete;
  ~Abbruchsperre() {
    if (haltende.fetch_sub(1) != 1) return;
    const int signal = anstehend.exchange(0);
    if (signal == 0) return;
    ZwischendateienEntfernen();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
};

bool ohneUnbenannte = false;

// A fresh name for a file of the program's own in a folder.
std::string Zufallsname(const char* anfang) {
  thread_local std::mt19937 zufall{std::random_device{}()};
  char endung[8];
  std::snprintf(endung, sizeof endung, "%06x", static_cast<unsigned>(zufall() & 0xFFFFFF));
  return anfang + std::string(endung);
}

// A new file in the folder open as `ordner`, named only where the file
// system has no files without a name; the name is registered for the
// signal handler before the file exists. One without a name, which nobody
// else can open, gets the permissions `rechte` (less the umask) at once;
// one with a name only its owner's. -1 with errno set where no file can be
// made there.
int NeueDateiIn(int ordner, int zugriff, std::string& name, int& platz, mode_t rechte = 0600) {
  if (!ohneUnbenannte) {
    const int fd = ::openat(ordner, ".", O_TMPFILE | zugriff | O_CLOEXEC, rechte);
    if (fd >= 0) return fd;
  }
  for (int versuch = 0; versuch < 100; ++versuch) {
    std::string kandidat = Zufallsname(".umlautix-");
    const int p = Eintragen(ordner, kandidat);
    const int fd = ::openat(ordner, kandidat.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | zugriff | O_CLOEXEC, 0600);
    if (fd >= 0) {
      name = std::move(kandidat);
      platz = p;
      return fd;
    }
    const int grund = errno;
    Austragen(p);
    errno = grund;
    if (grund != EEXIST) return -1;
  }
  return -1;
}

// A new file beside the target. Where the file system allows, it has no
// name while it is written, so that nothing is left when the program ends
// early, even by SIGKILL; it is named only to take the target's place.
// A name it got is removed again unless it was put in place.
class NeueDatei {
 public:
  explicit NeueDatei(int ordner, int zugriff = O_WRONLY, mode_t rechte = 0600) : ordner_(ordner) {
    fd_ = NeueDateiIn(ordner, zugriff, name_, platz_, rechte);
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
    for (int versuch = 0; versuch < 100; ++versuch) {
      std::string name = Zufallsname(".umlautix-");
      // Registered first: a signal between the link and the registration
      // would leave the name behind.
      const int platz = Eintragen(ordner_, name);
      int ergebnis = ::linkat(AT_FDCWD, quelle.c_str(), ordner_, name.c_str(), AT_SYMLINK_FOLLOW);
      // Without /proc only a privileged process can link a descriptor.
      if (ergebnis != 0 && errno == ENOENT)
        ergebnis = ::linkat(fd_, "", ordner_, name.c_str(), AT_EMPTY_PATH);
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
    if (!name_.empty()) ::unlinkat(ordner_, name_.c_str(), 0);
    Behalten();
  }

 private:
  int ordner_;
  std::string name_;
  int fd_ = -1;
  int platz_ = -1;
};

// Where a save puts its file: a name in a folder held open. A path the
// user chose leads on through a symbolic link at its end (folgen); a name
// found in a walk must be the file itself, never a link.
struct Ort {
  int ordner;
  std::string name;
  bool folgen;
  int OhneLink() const { return folgen ? 0 : O_NOFOLLOW; }
  int StatOhneLink() const { return folgen ? 0 : AT_SYMLINK_NOFOLLOW; }
};

void Melden(const Speicherhaken* haken, Speicherschritt schritt) {
  if (haken != nullptr && *haken) (*haken)(schritt);
}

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
  bool Teil(int fd, std::size_t von, std::size_t laenge) const override {
    return AllesSchreiben(fd, text_.substr(von, laenge));
  }
  bool Gleich(int fd) const override { return GleicheBytes(fd, 0, text_); }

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
  Vergleich(const Ort& ort, const Dateistand* erwartet) : ort_(ort), erwartet_(erwartet) {}
  bool Aktiv() const { return erwartet_ != nullptr; }
  void Pruefen(int fd) const {
    if (erwartet_ == nullptr) return;
    struct stat offen {}, name {};
    Dateistand jetzt;
    if (::fstat(fd, &offen) != 0 || ::fstatat(ort_.ordner, ort_.name.c_str(), &name, ort_.StatOhneLink()) != 0)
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
  const Ort& ort_;
  const Dateistand* erwartet_;
};

// The names of a file's extended attributes (ACLs among them); none where
// the file system keeps none, nothing at all where they cannot be listed.
bool AttributNamen(int fd, std::vector<std::string>& namen) {
  namen.clear();
  // Most files have none or a few: one call with room for them, and the
  // size is asked only where they do not fit.
  std::string liste(1024, '\0');
  for (;;) {
    const ssize_t laenge = ::flistxattr(fd, liste.data(), liste.size());
    if (laenge < 0 && errno == ENOTSUP) return true;
    if (laenge < 0 && errno == ERANGE) {
      const ssize_t groesse = ::flistxattr(fd, nullptr, 0);
      if (groesse < 0) return errno == ENOTSUP;
      liste.assign(static_cast<std::size_t>(groesse) + 1, '\0');
      continue;  // it may grow in between
    }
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
// file lacks. `geaendert` tells whether it set or removed any.
bool AttributeUebernehmen(int von, int nach, bool& geaendert) {
  std::vector<std::string> alte, neue;
  geaendert = false;
  if (!AttributNamen(von, alte) || !AttributNamen(nach, neue)) return false;
  for (const std::string& name : neue) {
    if (std::find(alte.begin(), alte.end(), name) != alte.end()) continue;
    if (::fremovexattr(nach, name.c_str()) != 0) return false;
    geaendert = true;
  }
  for (const std::string& name : alte) {
    const ssize_t groesse = ::fgetxattr(von, name.c_str(), nullptr, 0);
    if (groesse < 0) return false;
    std::string wert(static_cast<std::size_t>(groesse), '\0');
    const ssize_t laenge = ::fgetxattr(von, name.c_str(), wert.data(), wert.size());
    if (laenge < 0) return false;
    if (::fsetxattr(nach, name.c_str(), wert.data(), static_cast<std::size_t>(laenge), 0) != 0)
      return false;
    geaendert = true;
  }
  return true;
}

// Makes the new file the old one in all but its content: owner, group,
// permissions and extended attributes. False where one of them cannot be
// kept, for a user who may not give a file away, say. What the new file
// has already is left alone; what is changed is looked at again.
bool EigenschaftenUebernehmen(int alt, const struct stat& altSt, int neu) {
  struct stat neuSt {};
  if (::fstat(neu, &neuSt) != 0) return false;
  bool geaendert = false;
  // Ownership first: changing it clears set-id bits that fchmod then sets.
  if (neuSt.st_uid != altSt.st_uid || neuSt.st_gid != altSt.st_gid) {
    if (::fchown(neu, altSt.st_uid, altSt.st_gid) != 0) return false;
    geaendert = true;
  }
  bool attribute = false;
  if (!AttributeUebernehmen(alt, neu, attribute)) return false;
  // An ACL set or removed changes the permissions too.
  if ((geaendert || attribute) && ::fstat(neu, &neuSt) != 0) return false;
  if ((neuSt.st_mode & 07777) != (altSt.st_mode & 07777) &&
      (::fchmod(neu, altSt.st_mode & 07777) != 0 || ::fstat(neu, &neuSt) != 0))
    return false;
  return neuSt.st_uid == altSt.st_uid && neuSt.st_gid == altSt.st_gid &&
         (neuSt.st_mode & 07777) == (altSt.st_mode & 07777);
}

// Copies every byte of `von` into `nach`, both from their start.
bool Kopieren(int von, int nach) {
  loff_t lesen = 0, schreiben = 0;
  for (;;) {
    const ssize_t n = ::copy_file_range(von, &lesen, nach, &schreiben, std::size_t{1} << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // Between file systems that cannot copy for themselves, and before
    // any byte was copied, the bytes go through memory.
    if (lesen != 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
      return false;
    break;
  }
  std::string puffer(std::size_t{1} << 20, '\0');
  for (off_t stelle = 0;;) {
    const ssize_t n = ::pread(von, puffer.data(), puffer.size(), stelle);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!AllesSchreiben(nach, std::string_view(puffer.data(), static_cast<std::size_t>(n)))) return false;
    stelle += n;
  }
}

// How a backup's name begins: after a dot beside the file, without one in
// the temporary folder.
constexpr std::string_view kSicherung = "umlautix-alt-";

const char* TemporaererOrdner() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// The old content of a file that is written through its name, kept until
// the new one is whole on the disk: beside the file as .umlautix-alt-INODE,
// or, where the folder takes no new file, as umlautix-alt-DEVICE-INODE in
// the temporary folder. Named by the file, not by its name, so that each
// name in the folder finds it. A backup that is left (the program was killed, the
// machine went down) stops every later save of that file until the user
// has looked at both.
class Sicherung {
 public:
  Sicherung(const Ort& ort, const struct stat& st)
      : daneben_("." + std::string(kSicherung) + std::to_string(st.st_ino)),
        anderswo_(std::string(TemporaererOrdner()) + "/" + std::string(kSicherung) + std::to_string(st.st_dev) + "-" +
                  std::to_string(st.st_ino)),
        ort_(ort) {}
  Sicherung(const Sicherung&) = delete;
  Sicherung& operator=(const Sicherung&) = delete;
  ~Sicherung() {
    if (fd_ >= 0) ::close(fd_);
    if (tmp_ >= 0) ::close(tmp_);
  }

  // The backup that an earlier save left, if any: its name beside the
  // file, or its path.
  std::optional<std::pair<std::string, bool>> Uebrig() const {
    struct stat st {};
    if (daneben_.size() <= NAME_MAX && ::fstatat(ort_.ordner, daneben_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return std::make_pair(daneben_, true);
    if (::lstat(anderswo_.c_str(), &st) == 0) return std::make_pair(anderswo_, false);
    return std::nullopt;
  }

  // Copies the file open for reading as `alt` into the backup and puts it
  // on the disk. Until Halten, an end of the program removes it again.
  void Anlegen(int alt) {
    if (const auto uebrig = Uebrig()) throw TextdateiFehler(Art::Sicherung, 0, uebrig->first, uebrig->second);
    // Beside the file it is on the same disk and outlives a crash of the
    // machine; where the folder takes no new file, or the disk has no room
    // for it, the temporary folder stands in.
    if (daneben_.size() <= NAME_MAX && Versuchen(ort_.ordner, daneben_, alt, true)) return;
    const int grund = errno;
    tmp_ = ::open(TemporaererOrdner(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (tmp_ >= 0 && Versuchen(tmp_, anderswo_.substr(anderswo_.rfind('/') + 1), alt, false)) return;
    throw TextdateiFehler(daneben_.size() <= NAME_MAX ? Art::Schreiben : Art::Erstellen,
                          daneben_.size() <= NAME_MAX ? grund : errno);
  }

  // Makes the backup `name` in the folder open as `ordner`; false with
  // errno set where that failed, and nothing is left then.
  bool Versuchen(int ordner, const std::string& name, int alt, bool daneben) {
    platz_ = Eintragen(ordner, name);
    fd_ = ::openat(ordner, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      const int grund = errno;
      Austragen(std::exchange(platz_, -1));
      if (grund == EEXIST) throw TextdateiFehler(Art::Sicherung, 0, daneben ? daneben_ : anderswo_, daneben);
      errno = grund;
      return false;
    }
    ordner_ = ordner;
    name_ = name;
    if (!Kopieren(alt, fd_) || (::fsync(fd_) != 0 && errno != EINVAL)) {
      const int grund = errno;
      ::close(std::exchange(fd_, -1));
      Entfernen();
      errno = grund;
      return false;
    }
    // Its name must be on the disk before the file changes.
    const int geoeffnet = ::openat(ordner, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (geoeffnet >= 0) {
      (void)::fsync(geoeffnet);
      ::close(geoeffnet);
    }
    return true;
  }

  // From here on the backup stays should the program end: the file is
  // about to change.
  void Halten() { Austragen(std::exchange(platz_, -1)); }

  void Entfernen() {
    if (name_.empty()) return;
    ::unlinkat(ordner_, name_.c_str(), 0);
    name_.clear();
    Austragen(std::exchange(platz_, -1));
  }

  // The error with the backup's name beside the file, or its path.
  TextdateiFehler Fehler(Art art, int fehlernummer) const {
    const bool daneben = ordner_ == ort_.ordner;
    return TextdateiFehler(art, fehlernummer, daneben ? daneben_ : anderswo_, daneben);
  }

 private:
  std::string daneben_, anderswo_;
  const Ort& ort_;
  int ordner_ = -1;
  std::string name_;
  int fd_ = -1;
  int tmp_ = -1;
  int platz_ = -1;
};

// Writes a regular file through its own name, keeping everything but the
// content. The old content is kept aside first, so that the file is whole
// after any end of the program: old, new, or (killed, or the machine went
// down) the backup holds the old. The room for the new text is taken next,
// so that a full disk refuses before a byte of the old text changes. A
// signal that asks the program to end waits until the new text is whole.
void DateiUeberschreiben(const Ort& ort, Deskriptor& datei, const Textquelle& text,
                         const Vergleich& vergleich, const Speicherhaken* haken) {
  const int fd = datei.get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw TextdateiFehler(Art::Schreiben, errno);
  vergleich.Pruefen(fd);

  // The file is open for writing only; the backup reads it by its name,
  // which must still lead to it.
  Deskriptor lesen(::openat(ort.ordner, ort.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | ort.OhneLink()));
  struct stat gelesen {};
  if (lesen.get() < 0 || ::fstat(lesen.get(), &gelesen) != 0) throw TextdateiFehler(Art::Erstellen, errno);
  if (gelesen.st_dev != st.st_dev || gelesen.st_ino != st.st_ino) throw TextdateiFehler(Art::Veraendert, 0);
  Sicherung sicherung(ort, st);
  sicherung.Anlegen(lesen.get());
  Melden(haken, Speicherschritt::Gesichert);
  // What the backup holds is what was read.
  try {
    vergleich.Pruefen(fd);
  } catch (const TextdateiFehler&) {
    sicherung.Entfernen();
    throw;
  }

  const Abbruchsperre sperre;
  sicherung.Halten();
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
      sicherung.Entfernen();
      throw TextdateiFehler(Art::Schreiben, fehler);
    }
  }
  const std::size_t haelfte = haken != nullptr && *haken ? groesse / 2 : groesse;
  if (!text.Teil(fd, 0, haelfte)) throw sicherung.Fehler(Art::Schreiben, errno);
  if (haelfte < groesse) {
    Melden(haken, Speicherschritt::Halb);
    if (!text.Teil(fd, haelfte, groesse - haelfte)) throw sicherung.Fehler(Art::Schreiben, errno);
  }
  // Another writer that appended meanwhile made the file longer than the
  // longer of the two texts: cutting it would lose that.
  struct stat jetzt {};
  if (::fstat(fd, &jetzt) != 0) throw sicherung.Fehler(Art::Schreiben, errno);
  if (vergleich.Aktiv() && jetzt.st_size != std::max<off_t>(st.st_size, static_cast<off_t>(groesse)))
    throw sicherung.Fehler(Art::Veraendert, 0);
  if (::ftruncate(fd, static_cast<off_t>(groesse)) != 0) throw sicherung.Fehler(Art::Schreiben, errno);
  if (::fsync(fd) != 0 && errno != EINVAL) throw sicherung.Fehler(Art::Schreiben, errno);
  if (datei.Schliessen() != 0) throw sicherung.Fehler(Art::Schreiben, errno);
  // The name must still lead to the file, at the new length, and the file
  // hold what was written: another program may have written into it.
  if (vergleich.Aktiv() && !text.Gleich(lesen.get())) throw sicherung.Fehler(Art::Veraendert, 0);
  if (vergleich.Aktiv()) {
    struct stat name {};
    if (::fstatat(ort.ordner, ort.name.c_str(), &name, ort.StatOhneLink()) != 0 || name.st_dev != st.st_dev ||
        name.st_ino != st.st_ino || name.st_size != static_cast<off_t>(groesse))
      throw sicherung.Fehler(Art::Veraendert, 0);
  }
  sicherung.Entfernen();
}

}  // namespace

TextdateiFehler::TextdateiFehler(Art art, int fehlernummer, std::string sicherung, bool daneben)
    : art_(art), fehlernummer_(fehlernummer), sicherung_(std::move(sicherung)), daneben_(daneben) {}

const char* TextdateiFehler::what() const noexcept {
  switch (art_) {
    case Art::Oeffnen: return "text file cannot be opened";
    case Art::Erstellen: return "text file cannot be created";
    case Art::Schreiben: return "text file write error";
    case Art::Kapazitaet: return "text too large";
    case Art::Geraet: return "a device is not a text file";
    case Art::KeineDaten: return "no data within the time allowed";
    case Art::Veraendert: return "the file was changed by someone else";
    case Art::Sicherung: return "a backup of the file is left from an interrupted save";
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

Dateistand DateistandVon(const struct stat& st) {
  Dateistand stand;
  StandSetzen(st, stand);
  return stand;
}

bool GleicheBytes(int fd, std::size_t stelle, std::string_view bytes) {
  std::string puffer(std::min<std::size_t>(bytes.size(), std::size_t{1} << 20), '\0');
  while (!bytes.empty()) {
    const ssize_t n = ::pread(fd, puffer.data(), std::min(puffer.size(), bytes.size()), static_cast<off_t>(stelle));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(puffer.data(), bytes.data(), static_cast<std::size_t>(n)) != 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    stelle += static_cast<std::size_t>(n);
  }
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

namespace {

// The save itself, at `ort`.
void Speichern(const Ort& ort, const Textquelle& text, const Dateistand* erwartet, const Speicherhaken* haken) {
  const Vergleich vergleich(ort, erwartet);

  // Whether the target can be written is asked of the target itself, before
  // anything is written: a read-only file or file system, or a folder of
  // that name, refuses here. Without O_TRUNC nothing changes yet.
  Deskriptor alt(::openat(ort.ordner, ort.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | ort.OhneLink()));
  struct stat altSt {};
  const bool vorhanden = alt.get() >= 0;
  if (!vorhanden && errno == ENOENT && erwartet != nullptr) throw TextdateiFehler(Art::Veraendert, 0);
  if (!vorhanden && errno != ENOENT) throw TextdateiFehler(Art::Erstellen, errno);
  if (vorhanden && ::fstat(alt.get(), &altSt) != 0) throw TextdateiFehler(Art::Erstellen, errno);
  if (vorhanden && !S_ISREG(altSt.st_mode)) {
    InPlatzSchreiben(alt.get(), text);
    return;
  }
  Melden(haken, Speicherschritt::Geoeffnet);
  // A file that a killed save left half written keeps its backup; which
  // of the two is right only the user can tell.
  if (vorhanden && erwartet != nullptr)
    if (const auto uebrig = Sicherung(ort, altSt).Uebrig())
      throw TextdateiFehler(Art::Sicherung, 0, uebrig->first, uebrig->second);

  // A second name would keep the old text after a rename, and only root
  // may give the new file someone else's ownership.
  if (vorhanden && (altSt.st_nlink > 1 || (::geteuid() != 0 && altSt.st_uid != ::geteuid()))) {
    DateiUeberschreiben(ort, alt, text, vergleich, haken);
    return;
  }

  NeueDatei neu(ort.ordner);
  if (neu.fd() < 0) {
    // A folder the user may not write still lets a writable file in it be
    // saved, as it always could.
    if (vorhanden) {
      DateiUeberschreiben(ort, alt, text, vergleich, haken);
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
    DateiUeberschreiben(ort, alt, text, vergleich, haken);
    return;
  }
  // A file system that cannot sync at all (EINVAL) has nothing to report.
  if (::fsync(neu.fd()) != 0 && errno != EINVAL) throw TextdateiFehler(Art::Schreiben, errno);
  Melden(haken, Speicherschritt::Geschrieben);
  if (!neu.Benennen()) {
    if (!vorhanden) throw TextdateiFehler(Art::Erstellen, errno);
    DateiUeberschreiben(ort, alt, text, vergleich, haken);
    return;
  }
  if (neu.Schliessen() != 0) throw TextdateiFehler(Art::Schreiben, errno);
  Melden(haken, Speicherschritt::Benannt);

  if (vorhanden) vergleich.Pruefen(alt.get());
  if (::renameat(ort.ordner, neu.Name().c_str(), ort.ordner, ort.name.c_str()) != 0) {
    // Where the name cannot be replaced (a sticky folder, a file mounted
    // over), the text still goes into the file itself.
    const int grund = errno;
    neu.Entfernen();
    if (!vorhanden) throw TextdateiFehler(Art::Erstellen, grund);
    DateiUeberschreiben(ort, alt, text, vergleich, haken);
    return;
  }
  neu.Behalten();

  // The new name itself must reach the disk too; a failure here cannot
  // harm the text, which is already in place.
  Deskriptor ordner(::openat(ort.ordner, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (ordner.get() >= 0) (void)::fsync(ordner.get());
}

}  // namespace

void TextdateiSchreiben(const std::string& pfad, const Textquelle& text, const Dateistand* erwartet) {
  // The user chose the path: a symbolic link at its end keeps pointing at
  // its target, which receives the text.
  const std::string ziel = LinkZiel(pfad);
  const auto schraegstrich = ziel.rfind('/');
  const std::string name = schraegstrich == std::string::npos ? ziel : ziel.substr(schraegstrich + 1);
  // A folder the user may search but not list still takes the save.
  Deskriptor ordner(::open(Ordner(ziel).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (ordner.get() < 0) {
    if (errno == ENOENT && erwartet != nullptr) throw TextdateiFehler(Art::Veraendert, 0);
    throw TextdateiFehler(Art::Erstellen, errno);
  }
  Speichern(Ort{ordner.get(), name.empty() ? "." : name, true}, text, erwartet, nullptr);
}

void TextdateiSchreibenIn(int ordner, const std::string& name, const Textquelle& quelle,
                          const Dateistand* erwartet, const Speicherhaken* haken) {
  Speichern(Ort{ordner, name, false}, quelle, erwartet, haken);
}

// --- A save in two halves, for many files at once -------------------------

namespace {

// The bytes of a file open for reading, from its start.
class Dateitext : public Textquelle {
 public:
  Dateitext(int fd, std::size_t groesse) : fd_(fd), groesse_(groesse) {}
  std::size_t Groesse() const override { return groesse_; }
  bool Teil(int ziel, std::size_t von, std::size_t laenge) const override {
    std::string puffer(std::min<std::size_t>(laenge, std::size_t{1} << 20), '\0');
    while (laenge > 0) {
      const ssize_t n = ::pread(fd_, puffer.data(), std::min(puffer.size(), laenge), static_cast<off_t>(von));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;  // shorter than written: never so
        return false;
      }
      if (!AllesSchreiben(ziel, std::string_view(puffer.data(), static_cast<std::size_t>(n)))) return false;
      von += static_cast<std::size_t>(n);
      laenge -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Gleich(int fd) const override {
    std::string puffer(std::min<std::size_t>(groesse_, std::size_t{1} << 20), '\0');
    for (std::size_t stelle = 0; stelle < groesse_;) {
      const ssize_t n = ::pread(fd_, puffer.data(), std::min(puffer.size(), groesse_ - stelle), static_cast<off_t>(stelle));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !GleicheBytes(fd, stelle, std::string_view(puffer.data(), static_cast<std::size_t>(n)))) return false;
      stelle += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::size_t groesse_;
};

// The rest of Speichern where the new file cannot take the target's place:
// the target is written through its name.
void Durchschreiben(const Ort& ort, const Textquelle& text, const Vergleich& vergleich, const Speicherhaken* haken) {
  Deskriptor alt(::openat(ort.ordner, ort.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | ort.OhneLink()));
  if (alt.get() < 0) throw TextdateiFehler(errno == ENOENT ? Art::Veraendert : Art::Erstellen, errno == ENOENT ? 0 : errno);
  DateiUeberschreiben(ort, alt, text, vergleich, haken);
}

}  // namespace

struct Ersetzung::Teile {
  Teile(int ordner, const std::string& name, int gelesen, const Dateistand& stand)
      : ort{ordner, name, false}, alt(gelesen), erwartet(stand), vergleich(ort, &erwartet) {}
  Ort ort;
  Deskriptor alt;
  Dateistand erwartet;
  Vergleich vergleich;
  std::unique_ptr<NeueDatei> neu;
  std::size_t groesse = 0;
};

Ersetzung::Ersetzung(std::unique_ptr<Teile> teile) : teile_(std::move(teile)) {}
Ersetzung::~Ersetzung() = default;

int Ersetzung::Neu() const { return teile_->neu->fd(); }
unsigned long long Ersetzung::Geraet() const { return teile_->erwartet.geraet; }

std::unique_ptr<Ersetzung> Ersetzung::Vorbereiten(int ordner, const std::string& name, int gelesen,
                                                  const struct stat& altSt, const Textquelle& text,
                                                  const Speicherhaken* haken, bool sicherungenSehen) {
  Dateistand stand;
  StandSetzen(altSt, stand);
  auto teile = std::make_unique<Teile>(ordner, name, gelesen, stand);
  const Ort& ort = teile->ort;
  // As the open for writing asks in Speichern, without opening the file a
  // second time: a read-only file or file system refuses here.
  if (::faccessat(ordner, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
    throw TextdateiFehler(errno == ENOENT ? Art::Veraendert : Art::Erstellen, errno == ENOENT ? 0 : errno);
  // What Speichern writes through the name goes that way at once, whole.
  static const uid_t ich = ::geteuid();
  if (altSt.st_nlink > 1 || (ich != 0 && altSt.st_uid != ich)) {
    Speichern(ort, text, &teile->erwartet, haken);
    return nullptr;
  }
  Melden(haken, Speicherschritt::Geoeffnet);
  if (const auto uebrig = sicherungenSehen ? Sicherung(ort, altSt).Uebrig() : std::nullopt)
    throw TextdateiFehler(Art::Sicherung, 0, uebrig->first, uebrig->second);
  // Readable too, so that the text can come from it should the name not
  // be replaceable after all.
  teile->neu = std::make_unique<NeueDatei>(ordner, O_RDWR, altSt.st_mode & 0777);
  if (teile->neu->fd() < 0) {
    Durchschreiben(ort, text, teile->vergleich, haken);
    return nullptr;
  }
  if (!text.SchreibenNach(teile->neu->fd())) throw TextdateiFehler(Art::Schreiben, errno);
  teile->groesse = text.Groesse();
  if (!EigenschaftenUebernehmen(teile->alt.get(), altSt, teile->neu->fd())) {
    teile->neu.reset();
    Durchschreiben(ort, text, teile->vergleich, haken);
    return nullptr;
  }
  auto ersetzung = std::unique_ptr<Ersetzung>(new Ersetzung(std::move(teile)));
  // Where the file system has no files without a name, the new file has
  // one from the start: it does not wait for a batch, in which a crash
  // would leave all of them. It is saved alone, as Speichern does.
  if (!ersetzung->teile_->neu->Name().empty()) {
    if (::fsync(ersetzung->Neu()) != 0 && errno != EINVAL) throw TextdateiFehler(Art::Schreiben, errno);
    ersetzung->Einsetzen(haken);
    const Deskriptor geoeffnet(::openat(ordner, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (geoeffnet.get() >= 0) (void)::fsync(geoeffnet.get());
    return nullptr;
  }
  return ersetzung;
}

void Ersetzung::Einsetzen(const Speicherhaken* haken) {
  Teile& t = *teile_;
  Melden(haken, Speicherschritt::Geschrieben);
  const Dateitext text(t.neu->fd(), t.groesse);
  if (!t.neu->Benennen()) {
    Durchschreiben(t.ort, text, t.vergleich, haken);
    return;
  }
  Melden(haken, Speicherschritt::Benannt);
  // The name must still lead to the file as it was read: one look at the
  // name tells both, since the file stays open and keeps its inode.
  struct stat name {};
  if (::fstatat(t.ort.ordner, t.ort.name.c_str(), &name, AT_SYMLINK_NOFOLLOW) != 0)
    throw TextdateiFehler(Art::Veraendert, errno);
  const Dateistand jetzt = DateistandVon(name);
  const Dateistand& e = t.erwartet;
  if (jetzt.geraet != e.geraet || jetzt.inode != e.inode || jetzt.groesse != e.groesse ||
      jetzt.geaendertSek != e.geaendertSek || jetzt.geaendertNsek != e.geaendertNsek ||
      jetzt.statusSek != e.statusSek || jetzt.statusNsek != e.statusNsek)
    throw TextdateiFehler(Art::Veraendert, 0);
  if (::renameat(t.ort.ordner, t.neu->Name().c_str(), t.ort.ordner, t.ort.name.c_str()) != 0) {
    // Where the name cannot be replaced (a sticky folder, a file mounted
    // over), the text still goes into the file itself.
    t.neu->Entfernen();
    Durchschreiben(t.ort, text, t.vergleich, haken);
    return;
  }
  t.neu->Behalten();
  if (t.neu->Schliessen() != 0) throw TextdateiFehler(Art::Schreiben, errno);
}

int UnbenannteDatei(int ordner) {
  std::string name;
  int platz = -1;
  const int fd = NeueDateiIn(ordner, O_RDWR, name, platz);
  if (fd >= 0 && !name.empty()) ::unlinkat(ordner, name.c_str(), 0);
  Austragen(platz);
  return fd;
}

void OhneUnbenannteDateien(bool an) { ohneUnbenannte = an; }

bool IstSicherungDaneben(std::string_view name) {
  return name.size() > kSicherung.size() && name.front() == '.' && name.substr(1, kSicherung.size()) == kSicherung;
}

bool SicherungenImTemporaerenOrdner() {
  DIR* ordner = ::opendir(TemporaererOrdner());
  if (ordner == nullptr) return true;
  bool gefunden = false;
  errno = 0;
  while (const dirent* eintrag = ::readdir(ordner))
    if (std::string_view(eintrag->d_name).substr(0, kSicherung.size()) == kSicherung) gefunden = true;
  if (errno != 0) gefunden = true;
  ::closedir(ordner);
  return gefunden;
}

void ZwischendateienEntfernen() noexcept {
  for (Eintrag& e : zwischennamen)
    if (e.gueltig.load()) ::unlinkat(e.ordner, e.name, 0);
}

bool AbbruchAufschieben(int signal) noexcept {
  anstehend.store(signal);
  return haltende.load() > 0;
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
