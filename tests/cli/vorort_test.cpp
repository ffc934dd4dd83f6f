// -i in a tree that others may write: what a user plants or swaps while
// the run works, signals and other writers during a write through a
// file's name. The run is held at each step of a save by the save's own
// seam, so that nothing here depends on timing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Abbruch.h"
#include "Auftrag.h"
#include "Baum.h"
#include "Stapel.h"
#include "Textdatei.h"
#include "Umwandlung.h"
#include "../core/testordner.h"

namespace umlautix::cli {
namespace {

namespace fs = std::filesystem;

// The walk's find of `pfad` below `wurzel`, as the program would work on it.
Fund Gefunden(const fs::path& wurzel, const fs::path& pfad) {
  for (Fund& fund : Sammeln({wurzel.string()}))
    if (fund.pfad == pfad.string()) return fund;
  ADD_FAILURE() << pfad << " not found";
  return {};
}

// The conversion of `fund` in place: alone, as Bearbeiten does it, or as
// a run does it, in a batch (Stapel.h).
Bericht ImPlatz(const Fund& fund, const Einstellungen& einstellung, bool gestapelt) {
  if (!gestapelt) return Bearbeiten(fund, einstellung);
  Bericht ergebnis;
  VorOrtUmschreiben({fund}, einstellung, 1, [&](Bericht& b) { ergebnis = std::move(b); });
  return ergebnis;
}

std::string Gross(std::size_t zeilen) {
  std::string text;
  for (std::size_t i = 0; i < zeilen; ++i) text += "Gr\xFC\xDF" "e & K\xFCsse <b>\r\n";
  return text;
}

const std::string kAlt = Gross(2000);
const std::string kNeu = Umwandeln(kAlt, HinOhneKlammerFolge);

// A folder of the site swapped for a link to a folder outside at each step
// of a save, by the user who may write the site: root's run goes on in
// the folder it walked, and the folder outside stays as it was, without a
// file of the run's own in it.
TEST(VorOrt, AFolderSwappedForALinkAtAnyStepLeadsNowhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to swap folders as another user";
  const struct {
    const char* name;
    std::optional<Speicherschritt> schritt;  // none: before the file is opened
    bool zweiterName;                        // written through its name
  } faelle[] = {
      {"before the file is opened", std::nullopt, false},
      {"once the target is open", Speicherschritt::Geoeffnet, false},
      {"once the new file is written", Speicherschritt::Geschrieben, false},
      {"once the new file has its name", Speicherschritt::Benannt, false},
      {"through the name, once the target is open", Speicherschritt::Geoeffnet, true},
      {"through the name, once the old content is kept", Speicherschritt::Gesichert, true},
      {"through the name, half written", Speicherschritt::Halb, true},
  };
  for (const bool gestapelt : {false, true})
  for (const auto& fall : faelle) {
    SCOPED_TRACE(std::string(fall.name) + (gestapelt ? ", in a batch" : ", alone"));
    Testordner ordner;
    if (!AlsNiemand([&] { return ::access(ordner.Pfad().c_str(), X_OK) == 0; }))
      GTEST_SKIP() << "nobody cannot reach the temporary folder " << ordner.Pfad();
    const fs::path site = ordner / "site", draussen = ordner / "draussen";
    Anlegen(site / "unter" / "a.txt", kAlt);
    if (fall.zweiterName) fs::create_hard_link(site / "unter" / "a.txt", site / "unter" / "b.txt");
    Anlegen(draussen / "a.txt", kAlt);
    Anlegen(draussen / "b.txt", kAlt);
    ASSERT_EQ(::chown(site.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((site / "unter").c_str(), 65534, 65534), 0);

    const auto tauschen = [&] {
      ASSERT_TRUE(AlsNiemand([&] {
        return ::rename((site / "unter").c_str(), (site / "weg").c_str()) == 0 &&
               ::symlink(draussen.c_str(), (site / "unter").c_str()) == 0;
      }));
    };
    const Fund fund = Gefunden(site, site / "unter" / "a.txt");
    Einstellungen einstellung;
    einstellung.ziel = Ziel::VorOrt;
    einstellung.beimSpeichern = [&](Speicherschritt schritt) {
      if (fall.schritt == schritt) tauschen();
    };
    if (!fall.schritt) tauschen();
    const Bericht bericht = ImPlatz(fund, einstellung, gestapelt);

    EXPECT_FALSE(bericht.fehlgeschlagen) << bericht.fehler;
    EXPECT_TRUE(Inhalt(site / "weg" / "a.txt") == kNeu);
    EXPECT_TRUE(Inhalt(draussen / "a.txt") == kAlt);
    EXPECT_TRUE(Inhalt(draussen / "b.txt") == kAlt);
    EXPECT_EQ(Namen(draussen), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Namen(site / "weg"), (fall.zweiterName ? std::vector<std::string>{"a.txt", "b.txt"}
                                                     : std::vector<std::string>{"a.txt"}));
  }
}

ino_t Inode(const fs::path& pfad) {
  struct stat st {};
  EXPECT_EQ(::stat(pfad.c_str(), &st), 0);
  return st.st_ino;
}

// A pipe both ends of which stay with whoever made it.
class Rohr {
 public:
  Rohr() { EXPECT_EQ(::pipe(fd_), 0); }
  ~Rohr() {
    ::close(fd_[0]);
    ::close(fd_[1]);
  }
  void Senden() const { EXPECT_EQ(::write(fd_[1], "x", 1), 1); }
  bool Warten() const {
    char z;
    ssize_t n;
    do n = ::read(fd_[0], &z, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
  }

 private:
  int fd_[2];
};

// Runs the conversion of `fund` in place in a child with the program's own
// signal handling. At `halt` the child tells `gehalten` and waits for
// `weiter`; the child's wait status comes back.
int ImKind(const Fund& fund, Speicherschritt halt, const Rohr& gehalten, const Rohr& weiter,
           const std::function<void(pid_t)>& dann) {
  const pid_t kind = ::fork();
  if (kind == 0) {
    AufraeumenBeiSignalen();
    Einstellungen einstellung;
    einstellung.ziel = Ziel::VorOrt;
    einstellung.beimSpeichern = [&](Speicherschritt schritt) {
      if (schritt != halt) return;
      gehalten.Senden();
      weiter.Warten();
    };
    const Bericht bericht = Bearbeiten(fund, einstellung);
    ::_exit(bericht.fehlgeschlagen ? 2 : 0);
  }
  if (gehalten.Warten()) dann(kind);
  weiter.Senden();
  int status = 0;
  ::waitpid(kind, &status, 0);
  return status;
}

// A signal that asks the program to end while a file is written through
// its name waits until the file is whole, then ends it as it would; the
// backup goes. Killed outright, the file is cut, and its backup stays and
// keeps every later run from touching it.
TEST(VorOrt, ASignalDuringAWriteThroughTheNameWaitsUntilTheFileIsWhole) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    Testordner ordner;
    Anlegen(ordner / "site" / "a.txt", kAlt);
    fs::create_hard_link(ordner / "site" / "a.txt", ordner / "site" / "b.txt");
    const Fund fund = Gefunden(ordner / "site", ordner / "site" / "a.txt");
    const Rohr gehalten, weiter;
    const int status =
        ImKind(fund, Speicherschritt::Halb, gehalten, weiter, [&](pid_t kind) { ::kill(kind, signal); });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    const std::string jetzt = Inhalt(ordner / "site" / "a.txt");
    if (signal != SIGKILL) {
      EXPECT_TRUE(jetzt == kNeu) << "the file is not whole";
      EXPECT_EQ(Namen(ordner / "site"), (std::vector<std::string>{"a.txt", "b.txt"}));
      continue;
    }
    EXPECT_TRUE(jetzt != kNeu && jetzt != kAlt);
    const fs::path sicherung = ordner / "site" / (".umlautix-alt-" + std::to_string(Inode(ordner / "site" / "a.txt")));
    EXPECT_TRUE(Inhalt(sicherung) == kAlt);
    // A later run says so and leaves both as they are, by either name.
    for (const char* name : {"a.txt", "b.txt"}) {
      Einstellungen einstellung;
      einstellung.ziel = Ziel::VorOrt;
      const Bericht bericht = Bearbeiten(Gefunden(ordner / "site", ordner / "site" / name), einstellung);
      EXPECT_TRUE(bericht.fehlgeschlagen);
      EXPECT_EQ(bericht.fehler, "Datei \"" + (ordner / "site" / name).string() +
                                    "\" bleibt, wie sie ist: Von einem abgebrochenen Lauf liegt noch ihre "
                                    "Sicherung \"" + sicherung.string() + "\" mit dem alten Inhalt vor.")
          << name;
    }
    EXPECT_TRUE(Inhalt(ordner / "site" / "a.txt") == jetzt);
    EXPECT_TRUE(Inhalt(sicherung) == kAlt);
  }
}

// A backup that a save through the name left, beside the file or in the
// temporary folder, keeps the file as it is in a batch too, where the
// file has one name now; the others in its folder are converted.
TEST(VorOrt, ABackupLeftByAnEarlierSaveKeepsTheFileAsItIsInABatch) {
  for (const bool daneben : {true, false}) {
    SCOPED_TRACE(daneben ? "beside the file" : "in the temporary folder");
    Testordner ordner;
    const fs::path site = ordner / "site", tmp = ordner / "tmp";
    Anlegen(site / "a.txt", kAlt);
    Anlegen(site / "b.txt", kAlt);
    fs::create_directories(tmp);
    struct stat st {};
    ASSERT_EQ(::stat((site / "a.txt").c_str(), &st), 0);
    const fs::path sicherung = daneben ? site / (".umlautix-alt-" + std::to_string(st.st_ino))
                                       : tmp / ("umlautix-alt-" + std::to_string(st.st_dev) + "-" +
                                                std::to_string(st.st_ino));
    Anlegen(sicherung, kAlt);
    const char* vorher = std::getenv("TMPDIR");
    const std::string alterTmp = vorher != nullptr ? vorher : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    Einstellungen e;
    e.ziel = Ziel::VorOrt;
    std::vector<std::string> fehler;
    VorOrtUmschreiben(Sammeln({site.string()}), e, 2, [&](Bericht& b) {
      if (b.fehlgeschlagen) fehler.push_back(b.fehler);
    });
    if (vorher != nullptr)
      ::setenv("TMPDIR", alterTmp.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    EXPECT_EQ(fehler, std::vector<std::string>{"Datei \"" + (site / "a.txt").string() +
                                               "\" bleibt, wie sie ist: Von einem abgebrochenen Lauf liegt noch "
                                               "ihre Sicherung \"" + sicherung.string() + "\" mit dem alten Inhalt vor."});
    EXPECT_TRUE(Inhalt(site / "a.txt") == kAlt);
    EXPECT_TRUE(Inhalt(site / "b.txt") == kNeu);
  }
}

// Another program that writes to a file while it is written through its
// name: its bytes are neither cut off nor written over, and the run says
// so with the old content still at hand.
TEST(VorOrt, AnotherWriterDuringAWriteThroughTheNameIsNotLostSilently) {
  const std::string zusatz = "\r\nvon einem anderen Programm\r\n";
  const struct {
    const char* name;
    std::ios::openmode art;  // appended, or written over the first bytes
    bool amEnde;
  } schreiber[] = {
      {"appends", std::ios::binary | std::ios::app, true},
      {"writes over the first bytes", std::ios::binary | std::ios::in | std::ios::out, false},
  };
  for (const bool gestapelt : {false, true})
  for (const auto& fall : schreiber)
    for (const bool unbeschreibbar : {false, true}) {
      SCOPED_TRACE(std::string("another program ") + fall.name +
                   (unbeschreibbar ? ", folder that takes no new file" : ", second hard link") +
                   (gestapelt ? ", in a batch" : ", alone"));
      Testordner ordner;
      const fs::path site = ordner / "site", datei = site / "a.txt";
      Anlegen(datei, kAlt);
      if (!unbeschreibbar) fs::create_hard_link(datei, site / "b.txt");
      const Fund fund = Gefunden(site, datei);
      Einstellungen einstellung;
      einstellung.ziel = Ziel::VorOrt;
      // Root writes any folder that the immutable flag does not close.
      if (unbeschreibbar && ::geteuid() == 0 && !Unveraenderlich(site, true)) {
        ADD_FAILURE() << "no immutable flag here";  // ext4 and tmpfs have it
        continue;
      }
      if (unbeschreibbar && ::geteuid() != 0) fs::permissions(site, fs::perms(0555));
      einstellung.beimSpeichern = [&](Speicherschritt schritt) {
        if (schritt == Speicherschritt::Halb) std::fstream(datei, fall.art) << zusatz;
      };
      std::string sicherung;
      if (unbeschreibbar) {
        struct stat st {};
        ASSERT_EQ(::stat(datei.c_str(), &st), 0);
        const char* tmp = std::getenv("TMPDIR");
        sicherung = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/umlautix-alt-" +
                    std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
      } else {
        sicherung = (site / (".umlautix-alt-" + std::to_string(Inode(datei)))).string();
      }
      const Bericht bericht = ImPlatz(fund, einstellung, gestapelt);
      Unveraenderlich(site, false);
      fs::permissions(site, fs::perms(0755));
      EXPECT_TRUE(bericht.fehlgeschlagen);
      EXPECT_EQ(bericht.fehler, "Datei \"" + datei.string() +
                                    "\" wurde w\xC3\xA4hrend der Umwandlung von anderer Seite "
                                    "ver\xC3\xA4ndert. Ihr alter Inhalt liegt in \"" + sicherung + "\".");
      const std::string jetzt = Inhalt(datei);
      ASSERT_GE(jetzt.size(), zusatz.size());
      EXPECT_EQ(jetzt.substr(fall.amEnde ? jetzt.size() - zusatz.size() : 0, zusatz.size()), zusatz)
          << "the other program's bytes are gone";
      EXPECT_TRUE(Inhalt(sicherung) == kAlt);
      fs::remove(sicherung);
    }
}


// Where the file system refuses files without a name, the new file is
// named from the start: a signal at any step of the save removes it, and
// a successful run leaves no copy of a large result behind either.
TEST(VorOrt, WithoutUnnamedFilesNothingIsLeftBehind) {
  for (const bool unbenannt : {true, false})
    for (const Speicherschritt schritt : {Speicherschritt::Geoeffnet, Speicherschritt::Geschrieben, Speicherschritt::Benannt})
      for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(std::string(unbenannt ? "unnamed files, " : "no unnamed files, ") + strsignal(signal) +
                     " at step " + std::to_string(static_cast<int>(schritt)));
        Testordner ordner;
        Anlegen(ordner / "site" / "a.txt", kAlt);
        const Fund fund = Gefunden(ordner / "site", ordner / "site" / "a.txt");
        const Rohr gehalten, weiter;
        OhneUnbenannteDateien(!unbenannt);  // the child inherits it
        const int status = ImKind(fund, schritt, gehalten, weiter, [&](pid_t kind) { ::kill(kind, signal); });
        OhneUnbenannteDateien(false);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(Namen(ordner / "site"), std::vector<std::string>{"a.txt"});
        EXPECT_TRUE(Inhalt(ordner / "site" / "a.txt") == kAlt);
      }

  // A result beyond what is held in memory goes to a file of its own first.
  Testordner ordner;
  const std::string gross = Gross(1000000);
  Anlegen(ordner / "site" / "gross.txt", gross);
  Einstellungen einstellung;
  einstellung.ziel = Ziel::VorOrt;
  OhneUnbenannteDateien(true);
  const Bericht bericht = Bearbeiten(Gefunden(ordner / "site", ordner / "site" / "gross.txt"), einstellung);
  OhneUnbenannteDateien(false);
  EXPECT_FALSE(bericht.fehlgeschlagen) << bericht.fehler;
  EXPECT_TRUE(Inhalt(ordner / "site" / "gross.txt") == Umwandeln(gross, HinOhneKlammerFolge));
  EXPECT_EQ(Namen(ordner / "site"), std::vector<std::string>{"gross.txt"});
}

// Which file a walk found is taken from its folder's listing, which some
// file systems number otherwise than their files, and which another
// program may change before the file is opened: two files that seem to be
// one by their listing are both converted, and a file that became another
// input's since is converted once.
TEST(VorOrt, EachFileIsConvertedOnceWhateverItsListingSaid) {
  Testordner ordner;
  Anlegen(ordner / "a" / "w.txt", "\xDF &");
  Anlegen(ordner / "a" / "x.txt", "\xE4 &");
  Anlegen(ordner / "a" / "y.txt", "\xF6 &");
  Anlegen(ordner / "b" / "z.txt", "\xFC &");
  std::vector<Fund> funde = Sammeln({(ordner / "a").string(), (ordner / "b" / "z.txt").string()});
  ASSERT_EQ(funde.size(), 4u);
  // A listing that gives w.txt y.txt's number.
  funde[0].inode = funde[2].inode;
  OhneDoppelte(funde);
  ASSERT_EQ(funde.size(), 4u);
  Einmal einmal(funde);
  // Since the walk, w.txt has become a second name of x.txt, found in the
  // walk too, and y.txt one of z.txt, which is named itself.
  for (const auto& [alt, neu] : {std::pair{"a/x.txt", "a/w.txt"}, std::pair{"b/z.txt", "a/y.txt"}}) {
    fs::create_hard_link(ordner / alt, ordner / "a" / "neu");
    fs::rename(ordner / "a" / "neu", ordner / neu);
  }
  Einstellungen e;
  e.ziel = Ziel::VorOrt;
  e.einmal = &einmal;
  std::vector<std::string> geaendert;
  VorOrtUmschreiben(funde, e, 2, [&](Bericht& b) {
    EXPECT_FALSE(b.fehlgeschlagen) << b.fehler;
    if (b.geaendert) geaendert.push_back(b.ausgabe);
  });
  EXPECT_EQ(geaendert.size(), 2u);
  EXPECT_EQ(Inhalt(ordner / "a" / "x.txt"), "&auml; &amp;");
  EXPECT_EQ(Inhalt(ordner / "b" / "z.txt"), "&uuml; &amp;");
}
}  // namespace
}  // namespace umlautix::cli
