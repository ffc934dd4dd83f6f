#include "Baum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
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

// An entry of a folder as its listing gives it: the kind of file without
// a look at the file itself, where the file system tells it.
struct Eintrag {
  std::string name;
  unsigned char art;
  ino_t inode;
  bool operator<(const Eintrag& anderer) const { return name < anderer.name; }
};

// Walks the folder open as fd (taken over) that pfad names.
void Durchlaufen(int fd, const std::string& ordner, const Abnehmer& funde) {
  const std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(fd), ::closedir);
  if (!d) {
    const int fehler = errno;
    ::close(fd);
    funde(Unerreichbar("Ordner", ordner, fehler));
    return;
  }
  std::vector<Eintrag> eintraege;
  errno = 0;
  while (const dirent* eintrag = ::readdir(d.get())) {
    const std::string_view name = eintrag->d_name;
    if (name != "." && name != "..") eintraege.push_back({std::string(name), eintrag->d_type, eintrag->d_ino});
  }
  if (errno != 0) funde(Unerreichbar("Ordner", ordner, errno));
  std::sort(eintraege.begin(), eintraege.end());
  // A save's backup is looked for once here, not once for every file.
  const bool sicherungen = std::any_of(eintraege.begin(), eintraege.end(),
                                      [](const Eintrag& e) { return IstSicherungDaneben(e.name); });

  const int ort = ::dirfd(d.get());
  struct stat hier {};
  if (::fstat(ort, &hier) != 0) {
    funde(Unerreichbar("Ordner", ordner, errno));
    return;
  }
  // Held for the files found here, once there is one.
  std::shared_ptr<const OffenerOrdner> halter;
  for (Eintrag& eintrag : eintraege) {
    const std::string& name = eintrag.name;
    const std::string pfad = Verbinden(ordner, name.c_str());
    // The listing tells most file systems' kinds; only where it does not
    // is the file itself looked at.
    if (eintrag.art == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(ort, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) funde(Unerreichbar("Datei", pfad, errno));
        continue;  // gone since it was listed
      }
      eintrag.art = static_cast<unsigned char>(IFTODT(st.st_mode));
      eintrag.inode = st.st_ino;
    }
    if (eintrag.art == DT_DIR) {
      // Not followed should it have become a link since.
      const int unter = ::openat(ort, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (unter >= 0)
        Durchlaufen(unter, pfad, funde);
      else if (errno != ENOENT)
        funde(Unerreichbar("Ordner", pfad, errno));
    } else if (eintrag.art == DT_LNK) {
      // Whoever may write the folder could point it anywhere. Named only
      // where it stands for something the walk would take.
      struct stat ziel {};
      if (HatTextEndung(name) || (::fstatat(ort, name.c_str(), &ziel, 0) == 0 && S_ISDIR(ziel.st_mode)))
        funde(Bleibt(LinkHinweis(pfad), pfad));
    } else if (eintrag.art == DT_REG && IstZwischendatei(name)) {
      funde(Bleibt(ZwischendateiHinweis(pfad), pfad));
    } else if (HatTextEndung(name)) {
      if (eintrag.art != DT_REG) {
        funde(Bleibt(KeineDateiHinweis(pfad), pfad));
        continue;
      }
      if (!halter) {
        const int fd = ::fcntl(ort, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
          funde(Unerreichbar("Ordner", ordner, errno));
          break;
        }
        halter = std::make_shared<const OffenerOrdner>(fd, sicherungen);
      }
      Fund fund{pfad, {}};
      fund.ordner = halter;
      fund.name = name;
      // Which file it is, as the listing says: a file system may number
      // its listing otherwise than its files, so this is checked once the
      // file is open (Einmal).
      fund.geraet = hier.st_dev;
      fund.inode = eintrag.inode;
      fund.gelistet = true;
      funde(std::move(fund));
    }
  }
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
  Sammeln(pfade, [&](Fund&& fund) { funde.push_back(std::move(fund)); });
  return funde;
}

void Sammeln(const std::vector<std::string>& pfade, const Abnehmer& funde) {
  for (const std::string& pfad : pfade) {
    struct stat st {};
    const Zugang zugang(pfad);
    if (pfad == "-" || ::stat(zugang.Pfad().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      funde({pfad, {}});  // opening it tells what is wrong
      continue;
    }
    const int fd = ::open(zugang.Pfad().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      funde(Unerreichbar("Ordner", pfad, errno));
    else
      Durchlaufen(fd, pfad, funde);
  }
}

Zulauf::Zulauf(const std::vector<std::string>& pfade) {
  // Ends the walk where nobody waits for it any more.
  struct Aufgehoert {};
  const auto laufen = [this, pfade] {
    try {
      Sammeln(pfade, [this](Fund&& fund) {
        const std::lock_guard<std::mutex> halt(sperre_);
        if (aufhoeren_) throw Aufgehoert();
        funde_.push_back(std::move(fund));
        neu_.notify_all();
      });
    } catch (const Aufgehoert&) {
    }
    const std::lock_guard<std::mutex> halt(sperre_);
    fertig_ = true;
    neu_.notify_all();
  };
  try {
    faden_ = std::thread(laufen);
  } catch (const std::system_error&) {
    laufen();  // no thread to be had: the walk first, as a whole
  }
}

Zulauf::~Zulauf() {
  {
    const std::lock_guard<std::mutex> halt(sperre_);
    aufhoeren_ = true;
  }
  if (faden_.joinable()) faden_.join();
}

bool Zulauf::Vorhanden(std::size_t i) {
  std::unique_lock<std::mutex> halt(sperre_);
  neu_.wait(halt, [&] { return i < funde_.size() || fertig_; });
  return i < funde_.size();
}

const Fund& Zulauf::operator[](std::size_t i) {
  const std::lock_guard<std::mutex> halt(sperre_);
  return funde_[i];
}

void OhneDoppelte(std::vector<Fund>& funde) {
  // Which file each input is: a file named is looked at, one found in a
  // walk is what its folder's listing says.
  std::vector<std::optional<Schluessel>> schluessel(funde.size());
  std::map<Schluessel, int> anzahl;
  for (std::size_t i = 0; i < funde.size(); ++i) {
    Fund& fund = funde[i];
    struct stat st {};
    if (!fund.fehler.empty() || fund.pfad == "-") continue;
    if (!fund.gelistet) {
      if (::stat(Zugang(fund.pfad).Pfad().c_str(), &st) != 0) continue;  // opening it tells
      fund.geraet = st.st_dev;
      fund.inode = st.st_ino;
    }
    ++anzahl[*(schluessel[i] = Schluessel{fund.geraet, fund.inode})];
  }
  // Where two inputs seem to be one file, a listing's number is not taken
  // on its word: those files are looked at.
  for (std::size_t i = 0; i < funde.size(); ++i) {
    Fund& fund = funde[i];
    struct stat st {};
    if (!fund.gelistet || !schluessel[i] || anzahl[*schluessel[i]] < 2) continue;
    fund.gelistet = false;
    schluessel[i].reset();
    if (::fstatat(fund.ordner->fd(), fund.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    fund.geraet = st.st_dev;
    fund.inode = st.st_ino;
    schluessel[i] = Schluessel{fund.geraet, fund.inode};
  }
  std::set<Schluessel> gesehen;
  std::size_t behalten = 0;
  for (std::size_t i = 0; i < funde.size(); ++i) {
    if (schluessel[i] && !gesehen.insert(*schluessel[i]).second) continue;
    if (behalten != i) funde[behalten] = std::move(funde[i]);
    ++behalten;
  }
  funde.erase(funde.begin() + static_cast<std::ptrdiff_t>(behalten), funde.end());
}

Einmal::Einmal(const std::vector<Fund>& funde) : funde_(funde) {
  for (const Fund& fund : funde)
    if (fund.fehler.empty() && fund.pfad != "-" && !fund.gelistet) angesehen_.insert({fund.geraet, fund.inode});
}

bool Einmal::Nehmen(const Fund& fund, const struct stat& st) {
  const Schluessel schluessel{st.st_dev, st.st_ino};
  // Most files are what the walk found.
  if (!fund.ordner || schluessel == Schluessel{fund.geraet, fund.inode}) return true;
  if (angesehen_.count(schluessel) != 0) return false;
  const std::lock_guard<std::mutex> halt(sperre_);
  if (!gelistetGemacht_) {
    for (const Fund& f : funde_)
      if (f.gelistet) gelistet_.emplace(Schluessel{f.geraet, f.inode}, &f);
    gelistetGemacht_ = true;
  }
  // A find whose listing named this file, and which is it: that one is
  // taken, once it is opened.
  const auto gefunden = gelistet_.find(schluessel);
  struct stat dort {};
  if (gefunden != gelistet_.end() && gefunden->second != &fund &&
      ::fstatat(gefunden->second->ordner->fd(), gefunden->second->name.c_str(), &dort, AT_SYMLINK_NOFOLLOW) == 0 &&
      Schluessel{dort.st_dev, dort.st_ino} == schluessel)
    return false;
  return genommen_.insert(schluessel).second;
}

}  // namespace umlautix::cli
