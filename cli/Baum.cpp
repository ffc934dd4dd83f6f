#include "Baum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <set>
#include <utility>

#include "Meldungen.h"
#include "Textdatei.h"

namespace umlautix::cli {
namespace {

bool EndetMit(std::string_view name, std::string_view endung) {
  if (name.size() < endung.size()) return false;
  const std::string_view schluss = name.substr(name.size() - endung.size());
  return std::equal(schluss.begin(), schluss.end(), endung.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::string Verbinden(const std::string& ordner, const char* name) {
  return !ordner.empty() && ordner.back() == '/' ? ordner + name : ordner + '/' + name;
}

Fund Unerreichbar(const char* art, const std::string& pfad, int fehler) {
  return {pfad, MitPunkt(std::string(art) + " \"" + pfad + "\" kann nicht ge\xC3\xB6" "ffnet werden. " +
                         Systemgrund(fehler))};
}

// The name a save gives its new file right before it takes the target's
// place (.umlautix- and six hex digits): one that is left was cut off
// between the two.
bool IstZwischendatei(std::string_view name) {
  constexpr std::string_view kAnfang = ".umlautix-";
  if (name.size() != kAnfang.size() + 6 || name.substr(0, kAnfang.size()) != kAnfang) return false;
  return std::all_of(name.begin() + kAnfang.size(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Fund Bleibt(std::string text, const std::string& pfad) {
  Fund fund{pfad, std::move(text)};
  fund.hinweis = true;
  return fund;
}

// Walks the folder open as fd (taken over) that pfad names.
void Durchlaufen(int fd, const std::string& ordner, std::vector<Fund>& funde) {
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    const int fehler = errno;
    ::close(fd);
    funde.push_back(Unerreichbar("Ordner", ordner, fehler));
    return;
  }
  std::vector<std::string> namen;
  errno = 0;
  while (const dirent* eintrag = ::readdir(d)) {
    const std::string_view name = eintrag->d_name;
    if (name != "." && name != "..") namen.emplace_back(name);
  }
  if (errno != 0) funde.push_back(Unerreichbar("Ordner", ordner, errno));
  std::sort(namen.begin(), namen.end());

  const int ort = ::dirfd(d);
  // Held for the files found here, once there is one.
  std::shared_ptr<const OffenerOrdner> halter;
  for (const std::string& name : namen) {
    const std::string pfad = Verbinden(ordner, name.c_str());
    struct stat st {};
    if (::fstatat(ort, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) funde.push_back(Unerreichbar("Datei", pfad, errno));
      continue;  // gone since it was listed
    }
    if (S_ISDIR(st.st_mode)) {
      // Not followed should it have become a link since.
      const int unter = ::openat(ort, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (unter < 0)
        funde.push_back(Unerreichbar("Ordner", pfad, errno));
      else
        Durchlaufen(unter, pfad, funde);
    } else if (S_ISLNK(st.st_mode)) {
      // Whoever may write the folder could point it anywhere. Named only
      // where it stands for something the walk would take.
      struct stat ziel {};
      if (HatTextEndung(name) || (::fstatat(ort, name.c_str(), &ziel, 0) == 0 && S_ISDIR(ziel.st_mode)))
        funde.push_back(Bleibt(LinkHinweis(pfad), pfad));
    } else if (S_ISREG(st.st_mode) && IstZwischendatei(name)) {
      funde.push_back(Bleibt(ZwischendateiHinweis(pfad), pfad));
    } else if (HatTextEndung(name)) {
      if (!S_ISREG(st.st_mode)) {
        funde.push_back(Bleibt(KeineDateiHinweis(pfad), pfad));
        continue;
      }
      if (!halter) {
        const int fd = ::fcntl(ort, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
          funde.push_back(Unerreichbar("Ordner", ordner, errno));
          break;
        }
        halter = std::make_shared<const OffenerOrdner>(fd);
      }
      Fund fund{pfad, {}};
      fund.ordner = halter;
      fund.name = name;
      fund.geraet = st.st_dev;
      fund.inode = st.st_ino;
      funde.push_back(std::move(fund));
    }
  }
  ::closedir(d);
}

}  // namespace

bool HatTextEndung(std::string_view name) {
  return EndetMit(name, ".txt") || IstSeite(name);
}

bool IstSeite(std::string_view name) {
  return EndetMit(name, ".htm") || EndetMit(name, ".html") || EndetMit(name, ".shtml");
}

OffenerOrdner::~OffenerOrdner() { ::close(fd_); }

Zugang::Zugang(const std::string& pfad) : pfad_(pfad) {
  if (pfad.size() < PATH_MAX) return;
  const std::size_t schnitt = pfad.rfind('/');
  // Folder by folder, each step short enough, from where the path starts.
  int ordner = ::open(pfad.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t anfang = 0;
  while (ordner >= 0 && anfang < schnitt) {
    // As many whole folder names as fit into one step.
    std::size_t ende = pfad.find('/', anfang);
    while (ende < schnitt) {
      const std::size_t weiter = pfad.find('/', ende + 1);
      if (weiter - anfang >= PATH_MAX) break;
      ende = weiter;
    }
    const std::string stueck = pfad.substr(anfang, ende - anfang);
    const int naechster =
        stueck.empty() ? ordner : ::openat(ordner, stueck.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (naechster != ordner) ::close(ordner);
    ordner = naechster;
    anfang = ende + 1;
  }
  // Where a folder on the way cannot be opened, the long path itself tells
  // why when it is used.
  if (ordner < 0) return;
  ordner_ = ordner;
  pfad_ = "/proc/self/fd/" + std::to_string(ordner) + pfad.substr(schnitt);
}

Zugang::~Zugang() {
  if (ordner_ >= 0) ::close(ordner_);
}

std::vector<Fund> Sammeln(const std::vector<std::string>& pfade) {
  std::vector<Fund> funde;
  for (const std::string& pfad : pfade) {
    struct stat st {};
    const Zugang zugang(pfad);
    if (pfad == "-" || ::stat(zugang.Pfad().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      funde.push_back({pfad, {}});  // opening it tells what is wrong
      continue;
    }
    const int fd = ::open(zugang.Pfad().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      funde.push_back(Unerreichbar("Ordner", pfad, errno));
    else
      Durchlaufen(fd, pfad, funde);
  }
  return funde;
}

void OhneDoppelte(std::vector<Fund>& funde) {
  std::set<std::pair<dev_t, ino_t>> gesehen;
  funde.erase(std::remove_if(funde.begin(), funde.end(),
                             [&](const Fund& fund) {
                               struct stat st {};
                               if (!fund.fehler.empty() || fund.pfad == "-") return false;
                               // The file the walk saw there; it needs no
                               // second look.
                               if (fund.inode != 0) return !gesehen.insert({fund.geraet, fund.inode}).second;
                               const bool gefunden =
                                   fund.ordner ? ::fstatat(fund.ordner->fd(), fund.name.c_str(), &st,
                                                           AT_SYMLINK_NOFOLLOW) == 0
                                               : ::stat(Zugang(fund.pfad).Pfad().c_str(), &st) == 0;
                               if (!gefunden) return false;
                               return !gesehen.insert({st.st_dev, st.st_ino}).second;
                             }),
              funde.end());
}

}  // namespace umlautix::cli
