#include "Textdatei.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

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

mode_t NeueDateiRechte() {
  const mode_t maske = ::umask(0);
  ::umask(maske);
  return static_cast<mode_t>(0666 & ~maske);
}

// A device or a pipe in the target's place is written into, as it always
// was: putting a new file in its place would remove it.
void InPlatzSchreiben(int fd, std::string_view text) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!AllesSchreiben(fd, text)) throw TextdateiFehler(Art::Schreiben, errno);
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
  if (!strom) ::fcntl(datei.get(), F_SETFL, ::fcntl(datei.get(), F_GETFL) & ~O_NONBLOCK);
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

  std::string muster = Ordner(ziel) + "/.umlautix-XXXXXX";
  const int fd = ::mkostemp(muster.data(), O_CLOEXEC);
  if (fd < 0) throw TextdateiFehler(Art::Erstellen, errno);
  Zwischendatei zwischen(muster);
  Deskriptor neu(fd);

  if (!AllesSchreiben(neu.get(), text)) throw TextdateiFehler(Art::Schreiben, errno);
  // A file system that cannot sync at all (EINVAL) has nothing to report.
  if (::fsync(neu.get()) != 0 && errno != EINVAL) throw TextdateiFehler(Art::Schreiben, errno);

  if (vorhanden) {
    // Ownership first: changing it clears set-id bits that fchmod then sets.
    // Only the owner or root may give a file away; others keep their own.
    if (altSt.st_uid != ::geteuid() || altSt.st_gid != ::getegid())
      (void)::fchown(neu.get(), altSt.st_uid, altSt.st_gid);
    (void)::fchmod(neu.get(), altSt.st_mode & 07777);
  } else {
    (void)::fchmod(neu.get(), NeueDateiRechte());
  }
  if (neu.Schliessen() != 0) throw TextdateiFehler(Art::Schreiben, errno);

  if (::rename(zwischen.Pfad().c_str(), ziel.c_str()) != 0)
    throw TextdateiFehler(Art::Erstellen, errno);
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
