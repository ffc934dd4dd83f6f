#include "Textdatei.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A new file that is removed again unless it was put in place.
class Zwischendatei {
 public:
  explicit Zwischendatei(std::string pfad) : pfad_(std::move(pfad)) {}
  Zwischendatei(const Zwischendatei&) = delete;
  Zwischendatei& operator=(const Zwischendatei&) = delete;
  ~Zwischendatei() {
    if (!pfad_.empty()) ::unlink(pfad_.c_str());
  }
  const std::string& Pfad() const { return pfad_; }
  void Behalten() { pfad_.clear(); }
  void Entfernen() {
    ::unlink(pfad_.c_str());
    pfad_.clear();
  }

 private:
  std::string pfad_;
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
void InPlatzSchreiben(int fd, std::string_view text) {
  if (!Blockierend(fd) || !AllesSchreiben(fd, text)) throw TextdateiFehler(Art::Schreiben, errno);
}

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
void DateiUeberschreiben(Deskriptor& datei, std::string_view text) {
  const int fd = datei.get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw TextdateiFehler(Art::Schreiben, errno);
  if (!text.empty()) {
    const int fehler = ::posix_fallocate(fd, 0, static_cast<off_t>(text.size()));
    // A file system that cannot reserve room at all (EOPNOTSUPP, or EBADF
    // from the C library's fallback on a write-only file) is written as it
    // always was.
    if (fehler != 0 && fehler != EOPNOTSUPP && fehler != ENOSYS && fehler != EBADF) {
      // Whatever the reservation appended goes again; the old text is whole.
      (void)::ftruncate(fd, st.st_size);
      throw TextdateiFehler(Art::Schreiben, fehler);
    }
  }
  if (!AllesSchreiben(fd, text)) throw TextdateiFehler(Art::Schreiben, errno);
  if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0)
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

  using Uhr = std::chrono::steady_clock;
  const Uhr::time_point ende = Uhr::now() + fristen.gesamt;
  const auto warten = [&] {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now());
    if (rest.count() <= 0) throw TextdateiFehler(Art::KeineDaten, 0);
    pollfd bereit{datei.get(), POLLIN, 0};
    const int ergebnis = ::poll(&bereit, 1, static_cast<int>(std::min(rest, fristen.pause).count()));
    if (ergebnis < 0 && errno != EINTR) throw TextdateiFehler(Art::Oeffnen, errno);
    if (ergebnis == 0) throw TextdateiFehler(Art::KeineDaten, 0);
  };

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
        warten();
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

void TextdateiSchreiben(const std::string& pfad, std::string_view text) {
  const std::string ziel = LinkZiel(pfad);

  // Whether the target can be written is asked of the target itself, before
  // anything is written: a read-only file or file system, or a folder of
  // that name, refuses here. Without O_TRUNC nothing changes yet.
  Deskriptor alt(::open(ziel.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat altSt {};
  const bool vorhanden = alt.get() >= 0;
  if (!vorhanden && errno != ENOENT) throw TextdateiFehler(Art::Erstellen, errno);
  if (vorhanden && ::fstat(alt.get(), &altSt) != 0) throw TextdateiFehler(Art::Erstellen, errno);
  if (vorhanden && !S_ISREG(altSt.st_mode)) {
    InPlatzSchreiben(alt.get(), text);
    return;
  }

  // A second name would keep the old text after a rename, and only root
  // may give the new file someone else's ownership.
  if (vorhanden && (altSt.st_nlink > 1 || (::geteuid() != 0 && altSt.st_uid != ::geteuid()))) {
    DateiUeberschreiben(alt, text);
    return;
  }

  std::string muster = Ordner(ziel) + "/.umlautix-XXXXXX";
  const int fd = ::mkostemp(muster.data(), O_CLOEXEC);
  if (fd < 0) {
    // A folder the user may not write still lets a writable file in it be
    // saved, as it always could.
    if (vorhanden) {
      DateiUeberschreiben(alt, text);
      return;
    }
    throw TextdateiFehler(Art::Erstellen, errno);
  }
  Zwischendatei zwischen(muster);
  Deskriptor neu(fd);

  if (!AllesSchreiben(neu.get(), text)) throw TextdateiFehler(Art::Schreiben, errno);
  // After the write, which clears set-id bits.
  if (!vorhanden) {
    (void)::fchmod(neu.get(), NeueDateiRechte());
  } else if (!EigenschaftenUebernehmen(alt.get(), altSt, neu.get())) {
    neu.Schliessen();
    zwischen.Entfernen();
    DateiUeberschreiben(alt, text);
    return;
  }
  // A file system that cannot sync at all (EINVAL) has nothing to report.
  if (::fsync(neu.get()) != 0 && errno != EINVAL) throw TextdateiFehler(Art::Schreiben, errno);
  if (neu.Schliessen() != 0) throw TextdateiFehler(Art::Schreiben, errno);

  if (::rename(zwischen.Pfad().c_str(), ziel.c_str()) != 0) {
    // Where the name cannot be replaced (a sticky folder, a file mounted
    // over), the text still goes into the file itself.
    const int grund = errno;
    zwischen.Entfernen();
    if (!vorhanden) throw TextdateiFehler(Art::Erstellen, grund);
    DateiUeberschreiben(alt, text);
    return;
  }
  zwischen.Behalten();

  // The new name itself must reach the disk too; a failure here cannot
  // harm the text, which is already in place.
  Deskriptor ordner(::open(Ordner(ziel).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (ordner.get() >= 0) (void)::fsync(ordner.get());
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
