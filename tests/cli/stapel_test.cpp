// -i in batches: a run stopped at each step of a batch (killed as by a
// crash, or by a signal), another writer between the sync and the renames,
// a full disk; each with batches of one file and of several.
#include "Stapel.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Abbruch.h"
#include "Meldungen.h"
#include "../core/testordner.h"

namespace umlautix::cli {
namespace {

namespace fs = std::filesystem;

// Six files in two folders, in the order a walk takes them, each with its
// text before and after; and one with nothing to convert.
struct Baum {
  explicit Baum(const fs::path& wurzel) : wurzel(wurzel) {
    for (const char* name : {"a/x0.txt", "a/x1.txt", "a/x2.txt", "b/y0.txt", "b/y1.txt", "b/y2.txt"}) {
      const std::string nummer = std::to_string(dateien.size());
      dateien.push_back(name);
      alt.push_back("B\xE4r & \xD6l " + nummer);
      neu.push_back("B&auml;r &amp; &Ouml;l " + nummer);
      Anlegen(wurzel / name, alt.back());
    }
    Anlegen(wurzel / "b" / "gleich.txt", "nichts");
  }
  // How many files are new, each being old or new and the new ones the
  // first in the walk's order; -1 where that does not hold.
  int Neue() const {
    int neue = 0;
    for (std::size_t k = 0; k < dateien.size(); ++k) {
      const std::string jetzt = Inhalt(wurzel / dateien[k]);
      if (jetzt == neu[k] && neue == static_cast<int>(k))
        ++neue;
      else if (jetzt != alt[k])
        return -1;
    }
    return Inhalt(wurzel / "b" / "gleich.txt") == "nichts" ? neue : -1;
  }
  fs::path wurzel;
  std::vector<std::string> dateien, alt, neu;
};

struct Lauf {
  std::vector<Bericht> berichte;
  bool fehlgeschlagen = false;
  std::string fehler;  // every message, one a line
};

// -i over `wurzel` on `faeden` threads; `gemeldet` counts the reports as
// they come, and `sehen` looks at each.
Lauf Umschreiben(const fs::path& wurzel, const Einstellungen& einstellung, std::size_t* gemeldet = nullptr,
                 unsigned faeden = 2, const std::function<void(const Bericht&)>& sehen = nullptr) {
  Lauf lauf;
  Einstellungen e = einstellung;
  e.ziel = Ziel::VorOrt;
  // -s: a second run leaves what the first converted as it is.
  e.strom.schonend = true;
  VorOrtUmschreiben(Sammeln({wurzel.string()}), e, faeden, [&](Bericht& b) {
    if (gemeldet != nullptr) ++*gemeldet;
    if (sehen) sehen(b);
    lauf.fehlgeschlagen |= b.fehlgeschlagen;
    if (!b.fehler.empty()) lauf.fehler += b.fehler + "\n";
    lauf.berichte.push_back(std::move(b));
  });
  return lauf;
}

// Runs -i over `wurzel` in a child that `einrichten` gives its seams;
// returns how the child ended.
int ImKind(const fs::path& wurzel, const std::function<void(Einstellungen&)>& einrichten) {
  const pid_t kind = ::fork();
  if (kind == 0) {
    AufraeumenBeiSignalen();
    Einstellungen e;
    einrichten(e);
    Umschreiben(wurzel, e);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  return status;
}

// The step at which a run ends: the `wievielte` time that the batch's
// step (or, with `speichern`, the save's step) comes.
struct Halt {
  const char* name;
  bool speichern;
  Stapelschritt schritt;
  Speicherschritt speicherschritt;
  int wievielte;
};

// Where a crash (SIGKILL) or a signal ends a run: every file is old or
// new, the new ones are those whose batch came that far, and nothing is
// left but, after a crash between naming and renaming, the one new
// version under its short-lived name, which the next run names. That run
// converts the rest, and only after a batch's folders are synced is any
// of its files reported.
TEST(Stapel, ARunEndedAtAnyStepOfABatchLeavesEveryFileOldOrNew) {
  const Halt halte[] = {
      {"written", false, Stapelschritt::Geschrieben, {}, 1},
      {"synced", false, Stapelschritt::Dauerhaft, {}, 1},
      {"between two renames", false, Stapelschritt::Eingesetzt, {}, 1},
      {"before the folders are synced", false, Stapelschritt::VorOrdnern, {}, 1},
      {"named, not yet renamed", true, {}, Speicherschritt::Benannt, 2},
  };
  for (const std::size_t stapel : {std::size_t{1}, std::size_t{4}}) {
    for (const Halt& halt : halte) {
      for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(std::string(halt.name) + ", batches of " + std::to_string(stapel) + ", " + strsignal(signal));
        Testordner ordner;
        const Baum baum(ordner.Pfad());
        const int status = ImKind(ordner.Pfad(), [&](Einstellungen& e) {
          e.stapel = stapel;
          auto gesehen = std::make_shared<int>(0);
          e.imStapel = [=](Stapelschritt s) {
            if (!halt.speichern && s == halt.schritt && ++*gesehen == halt.wievielte) ::raise(signal);
          };
          e.beimSpeichern = [=](Speicherschritt s) {
            if (halt.speichern && s == halt.speicherschritt && ++*gesehen == halt.wievielte) ::raise(signal);
          };
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;

        // The first batch came to the step; the one file renamed in it
        // before the second, or all of it once its renames are done.
        const int erwartet = halt.speichern                                ? 1
                             : halt.schritt == Stapelschritt::Eingesetzt   ? 1
                             : halt.schritt == Stapelschritt::VorOrdnern ? static_cast<int>(std::min<std::size_t>(stapel, 6))
                                                                           : 0;
        EXPECT_EQ(baum.Neue(), erwartet);
        EXPECT_EQ(Namen(ordner / "b"), (std::vector<std::string>{"gleich.txt", "y0.txt", "y1.txt", "y2.txt"}));
        std::vector<std::string> uebrig;
        for (const std::string& name : Namen(ordner / "a"))
          if (name.rfind(".umlautix-", 0) == 0) uebrig.push_back(name);
        // A signal's handler removes the name; a crash cannot.
        ASSERT_EQ(uebrig.size(), halt.speichern && signal == SIGKILL ? 1u : 0u);
        if (!uebrig.empty()) EXPECT_EQ(Inhalt(ordner / "a" / uebrig[0]), baum.neu[1]);

        // The next run finishes the work and names what is left.
        std::size_t gemeldet = 0, vorOrdnern = 0;
        Einstellungen e;
        e.stapel = stapel;
        e.imStapel = [&](Stapelschritt s) {
          if (s == Stapelschritt::VorOrdnern) vorOrdnern = gemeldet;
        };
        const Lauf lauf = Umschreiben(ordner.Pfad(), e, &gemeldet);
        EXPECT_FALSE(lauf.fehlgeschlagen) << lauf.fehler;
        EXPECT_EQ(baum.Neue(), 6);
        if (!uebrig.empty())
          EXPECT_EQ(lauf.fehler, ZwischendateiHinweis((ordner / "a" / uebrig[0]).string()) + "\n");
        else
          EXPECT_EQ(lauf.fehler, "");
        // The last batch's folders were synced before any of its files
        // was reported.
        EXPECT_LT(vorOrdnern, gemeldet);
        EXPECT_LE(gemeldet - vorOrdnern, stapel + 1);
      }
    }
  }
}

// Every report goes out in the order of the inputs, also one of a file
// with nothing to convert that comes while the batch before it waits for
// its folders to be synced.
TEST(Stapel, ReportsComeInTheOrderOfTheInputs) {
  for (const std::size_t stapel : {std::size_t{1}, std::size_t{2}}) {
    SCOPED_TRACE("batches of " + std::to_string(stapel));
    Testordner ordner;
    const Baum baum(ordner.Pfad());
    // Long enough to read that the batch before is finished meanwhile.
    Anlegen(ordner / "b" / "gleich.txt", std::string(std::size_t{64} << 20, 'n'));
    std::vector<Schluessel> erwartet;
    for (const char* name : {"a/x0.txt", "a/x1.txt", "a/x2.txt", "b/gleich.txt", "b/y0.txt", "b/y1.txt", "b/y2.txt"}) {
      struct stat st {};
      ASSERT_EQ(::stat((ordner / name).c_str(), &st), 0);
      erwartet.push_back({st.st_dev, st.st_ino});
    }
    Einstellungen e;
    e.stapel = stapel;
    std::vector<Schluessel> gemeldet;
    const Lauf lauf = Umschreiben(ordner.Pfad(), e, nullptr, 1, [&](const Bericht& b) {
      if (b.datei) gemeldet.push_back(*b.datei);
    });
    EXPECT_FALSE(lauf.fehlgeschlagen) << lauf.fehler;
    EXPECT_EQ(gemeldet, erwartet);
  }
}

// Another program that changes a file after the batch is on the disk and
// before its renames keeps its change; the rest of the batch is converted.
TEST(Stapel, AnotherWriterBetweenTheSyncAndTheRenamesKeepsItsChange) {
  for (const std::size_t stapel : {std::size_t{1}, std::size_t{4}}) {
    SCOPED_TRACE("batches of " + std::to_string(stapel));
    Testordner ordner;
    const Baum baum(ordner.Pfad());
    const fs::path anders = ordner / baum.dateien[1];
    Einstellungen e;
    e.stapel = stapel;
    // The file's batch is the second with batches of one, else the first.
    int dauerhaft = 0;
    e.imStapel = [&](Stapelschritt s) {
      if (s == Stapelschritt::Dauerhaft && ++dauerhaft == (stapel == 1 ? 2 : 1))
        std::ofstream(anders, std::ios::binary | std::ios::app) << " und mehr";
    };
    const Lauf lauf = Umschreiben(ordner.Pfad(), e);
    EXPECT_TRUE(lauf.fehlgeschlagen);
    EXPECT_EQ(lauf.fehler, "Datei \"" + anders.string() +
                               "\" wurde w\xC3\xA4hrend der Umwandlung ver\xC3\xA4ndert und bleibt, wie sie ist.\n");
    EXPECT_EQ(Inhalt(anders), baum.alt[1] + " und mehr");
    for (std::size_t k = 0; k < baum.dateien.size(); ++k)
      if (k != 1) EXPECT_EQ(Inhalt(ordner / baum.dateien[k]), baum.neu[k]) << baum.dateien[k];
    EXPECT_EQ(Namen(ordner / "a"), (std::vector<std::string>{"x0.txt", "x1.txt", "x2.txt"}));
  }
}

// Where the file system has no files without a name, a new version would
// wait for its batch under a name, which a crash would leave: each file
// is saved alone, and nothing waits.
TEST(Stapel, WithoutUnnamedFilesNoFileWaitsForItsBatch) {
  OhneUnbenannteDateien(true);
  Testordner ordner;
  const Baum baum(ordner.Pfad());
  Einstellungen e;
  e.stapel = 4;
  int schritte = 0;
  e.imStapel = [&](Stapelschritt) { ++schritte; };
  e.beimSpeichern = [&](Speicherschritt s) {
    // Only the file being saved has a new file. One thread: a listing
    // taken while another thread renames may show a name twice.
    if (s != Speicherschritt::Benannt) return;
    int namen = 0;
    for (const char* teil : {"a", "b"})
      for (const std::string& name : Namen(ordner / teil)) namen += name.rfind(".umlautix-", 0) == 0;
    EXPECT_EQ(namen, 1);
  };
  const Lauf lauf = Umschreiben(ordner.Pfad(), e, nullptr, 1);
  OhneUnbenannteDateien(false);
  EXPECT_FALSE(lauf.fehlgeschlagen) << lauf.fehler;
  EXPECT_EQ(schritte, 0);
  EXPECT_EQ(baum.Neue(), 6);
  EXPECT_EQ(Namen(ordner / "a"), (std::vector<std::string>{"x0.txt", "x1.txt", "x2.txt"}));
}

// A disk with room for two of three new versions: the third file stays as
// it was, with the message of a full disk, and nothing is left of its new
// version; the others are converted.
TEST(Stapel, AFullDiskRefusesOnlyTheFilesWhoseNewVersionDoesNotFit) {
  for (const std::size_t stapel : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE("batches of " + std::to_string(stapel));
    Testordner ordner;
    const fs::path platte = ordner / "platte";
    fs::create_directories(platte);
    if (::mount("tmpfs", platte.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "kann kein tmpfs einh\xC3\xA4ngen (nicht root?)";
    // 4,000 bytes take a page of 4 KiB, the 24,000 of a new version six:
    // the old three and two new ones fill 15 of the 16 pages, whether the
    // old ones are freed yet or not.
    const std::string alt(4000, '\xE4');
    std::string neu;
    for (std::size_t k = 0; k < alt.size(); ++k) neu += "&auml;";
    for (const char* name : {"d0.txt", "d1.txt", "d2.txt"}) Anlegen(platte / name, alt);
    Einstellungen e;
    e.stapel = stapel;
    // One thread: the files are written in their order, whoever frees
    // the old ones when.
    const Lauf lauf = Umschreiben(platte, e, nullptr, 1);
    EXPECT_TRUE(lauf.fehlgeschlagen);
    EXPECT_EQ(lauf.fehler, "Datei \"" + (platte / "d2.txt").string() + "\": Stream-Schreibfehler. " +
                               Systemgrund(ENOSPC) + ".\n");
    EXPECT_EQ(Inhalt(platte / "d0.txt"), neu);
    EXPECT_EQ(Inhalt(platte / "d1.txt"), neu);
    EXPECT_EQ(Inhalt(platte / "d2.txt"), alt);
    EXPECT_EQ(Namen(platte), (std::vector<std::string>{"d0.txt", "d1.txt", "d2.txt"}));
    ::umount2(platte.c_str(), MNT_DETACH);
  }
}

}  // namespace
}  // namespace umlautix::cli
