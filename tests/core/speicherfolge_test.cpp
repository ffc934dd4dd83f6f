// The order of the system calls of a save decides what survives a crash or
// a full disk, and no file left behind shows it. These calls are wrapped at
// link time (see the target's link options) and recorded during a save.

#include "Textdatei.h"
#include "testordner.h"

#include <fcntl.h>
#include <climits>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Aufruf {
  std::string name;
  int fd = -1;            // the descriptor it acts on, or the one it returned
  std::string pfad;       // the path it names
  std::string ziel;       // rename: the new name
  long long laenge = -1;  // write: bytes written; ftruncate, posix_fallocate: the length
  long long anfang = -1;  // posix_fallocate: the offset
};

bool aufzeichnen = false;
std::vector<Aufruf> aufrufe;
// Runs at every fsync, where a save has written its text.
std::function<void()> beimSync;

void Merken(Aufruf aufruf) {
  if (aufzeichnen) aufrufe.push_back(std::move(aufruf));
}

}  // namespace

extern "C" {
int __real_open(const char* pfad, int flags, ...);
int __real_openat(int ordner, const char* pfad, int flags, ...);
int __real___openat_2(int ordner, const char* pfad, int flags);
ssize_t __real_write(int fd, const void* daten, size_t n);
ssize_t __real_copy_file_range(int von, loff_t* von_stelle, int nach, loff_t* nach_stelle, size_t n,
                               unsigned flags);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_renameat(int von_ordner, const char* von, int nach_ordner, const char* nach);
int __real_unlinkat(int ordner, const char* name, int flags);
int __real_posix_fallocate(int fd, off_t anfang, off_t laenge);
int __real_ftruncate(int fd, off_t laenge);
int __real_linkat(int von_ordner, const char* von, int nach_ordner, const char* nach, int flags);
}

namespace {

// The path a name relative to a folder descriptor stands for, so that the
// calls read alike whether a save names its files by path or by folder.
std::string Voll(int ordner, const char* pfad) {
  if (ordner == AT_FDCWD || pfad[0] == '/') return pfad;
  char ziel[PATH_MAX] = {};
  const std::string fd = "/proc/self/fd/" + std::to_string(ordner);
  const ssize_t n = ::readlink(fd.c_str(), ziel, sizeof ziel - 1);
  const std::string ordnerPfad = n > 0 ? std::string(ziel, static_cast<std::size_t>(n)) : fd;
  return std::string(pfad) == "." ? ordnerPfad : ordnerPfad + "/" + pfad;
}

int Oeffnen(int ordner, const char* pfad, int flags, mode_t rechte) {
  const bool unbenannt = (flags & O_TMPFILE) == O_TMPFILE;
  const int fd = __real_openat(ordner, pfad, flags, rechte);
  Merken({unbenannt ? "open O_TMPFILE" : (flags & O_EXCL) ? "open O_EXCL" : "open", fd, Voll(ordner, pfad)});
  return fd;
}

}  // namespace

extern "C" {
int __wrap_open(const char* pfad, int flags, ...) {
  mode_t rechte = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    rechte = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return Oeffnen(AT_FDCWD, pfad, flags, rechte);
}
int __wrap_openat(int ordner, const char* pfad, int flags, ...) {
  mode_t rechte = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    rechte = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return Oeffnen(ordner, pfad, flags, rechte);
}
// What a fortified build calls where the flags are not known at compile
// time.
int __wrap___openat_2(int ordner, const char* pfad, int flags) { return Oeffnen(ordner, pfad, flags, 0); }
ssize_t __wrap_write(int fd, const void* daten, size_t n) {
  const ssize_t geschrieben = __real_write(fd, daten, n);
  Merken({"write", fd, {}, {}, geschrieben});
  return geschrieben;
}
ssize_t __wrap_copy_file_range(int von, loff_t* von_stelle, int nach, loff_t* nach_stelle, size_t n,
                               unsigned flags) {
  const ssize_t kopiert = __real_copy_file_range(von, von_stelle, nach, nach_stelle, n, flags);
  Merken({"copy_file_range", nach, {}, {}, kopiert});
  return kopiert;
}
int __wrap_fsync(int fd) {
  Merken({"fsync", fd});
  if (beimSync) beimSync();
  return __real_fsync(fd);
}
int __wrap_close(int fd) {
  Merken({"close", fd});
  return __real_close(fd);
}
int __wrap_renameat(int von_ordner, const char* von, int nach_ordner, const char* nach) {
  Merken({"rename", -1, Voll(von_ordner, von), Voll(nach_ordner, nach)});
  return __real_renameat(von_ordner, von, nach_ordner, nach);
}
int __wrap_unlinkat(int ordner, const char* name, int flags) {
  Merken({"unlink", -1, Voll(ordner, name)});
  return __real_unlinkat(ordner, name, flags);
}
int __wrap_linkat(int von_ordner, const char* von, int nach_ordner, const char* nach, int flags) {
  Merken({"linkat", -1, Voll(von_ordner, von), Voll(nach_ordner, nach)});
  return __real_linkat(von_ordner, von, nach_ordner, nach, flags);
}
int __wrap_posix_fallocate(int fd, off_t anfang, off_t laenge) {
  Merken({"posix_fallocate", fd, {}, {}, laenge, anfang});
  return __real_posix_fallocate(fd, anfang, laenge);
}
int __wrap_ftruncate(int fd, off_t laenge) {
  Merken({"ftruncate", fd, {}, {}, laenge});
  return __real_ftruncate(fd, laenge);
}
}

namespace umlautix {
namespace {

namespace fs = std::filesystem;


// The calls of one save, in order.
std::vector<Aufruf> Aufzeichnen(const fs::path& pfad, const std::string& text) {
  aufrufe.clear();
  aufzeichnen = true;
  TextdateiSchreiben(pfad, text);
  aufzeichnen = false;
  return aufrufe;
}

// Whether the folder's file system has files without a name.
bool KannUnbenannt(const fs::path& ordner) {
  const int fd = __real_open(ordner.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) __real_close(fd);
  return fd >= 0;
}

constexpr std::size_t kFehlt = static_cast<std::size_t>(-1);

// The first call from position ab on that passt accepts.
std::size_t Erster(const std::vector<Aufruf>& folge, std::size_t ab,
                   const std::function<bool(const Aufruf&)>& passt) {
  for (std::size_t i = ab; i < folge.size(); ++i)
    if (passt(folge[i])) return i;
  return kFehlt;
}

std::size_t Letzter(const std::vector<Aufruf>& folge,
                    const std::function<bool(const Aufruf&)>& passt) {
  for (std::size_t i = folge.size(); i-- > 0;)
    if (passt(folge[i])) return i;
  return kFehlt;
}

std::function<bool(const Aufruf&)> Ruf(const std::string& name, int fd) {
  return [=](const Aufruf& a) { return a.name == name && a.fd == fd; };
}

std::string Lesbar(const std::vector<Aufruf>& folge) {
  std::string s;
  for (const auto& a : folge) {
    s += "  " + a.name + "(" + std::to_string(a.fd);
    if (!a.pfad.empty()) s += ", " + a.pfad;
    if (!a.ziel.empty()) s += " -> " + a.ziel;
    if (a.laenge >= 0) s += ", " + std::to_string(a.laenge);
    s += ")\n";
  }
  return s;
}

const std::string kAlt = "alter Text\r\n" + std::string(2000, 'a');

TEST(Speicherfolge, ANewFileBesideTheTargetIsWrittenSyncedClosedThenRenamedAndTheFolderSynced) {
  const struct {
    const char* name;
    bool vorhanden;
    std::string text;
  } faelle[] = {
      {"replacing a file with a longer text", true, kAlt + "\r\nneu " + std::string(70000, 'n')},
      {"replacing a file with a shorter text", true, "kurz"},
      {"a new file", false, "neu"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    Testordner ordner;
    const fs::path ziel = ordner / "datei.txt";
    if (fall.vorhanden) std::ofstream(ziel, std::ios::binary) << kAlt;

    const auto folge = Aufzeichnen(ziel, fall.text);
    SCOPED_TRACE("calls:\n" + Lesbar(folge));
    EXPECT_EQ(Inhalt(ziel), fall.text);

    // A file without a name where the file system has them, else a named one.
    const std::size_t anlegen = Erster(folge, 0, [](const Aufruf& a) {
      return (a.name == "open O_EXCL" || a.name == "open O_TMPFILE") && a.fd >= 0;
    });
    ASSERT_NE(anlegen, kFehlt) << "no temporary file";
    const Aufruf& zwischen = folge[anlegen];
    const bool unbenannt = zwischen.name == "open O_TMPFILE";
    EXPECT_EQ(unbenannt, KannUnbenannt(ordner.Pfad()))
        << "a file system that has files without names must be given one";
    EXPECT_EQ(unbenannt ? fs::path(zwischen.pfad) : fs::path(zwischen.pfad).parent_path(),
              ordner.Pfad())
        << "the temporary file must be in the target's folder";
    const int t = zwischen.fd;

    // Every byte of the text goes to the temporary file, none elsewhere.
    long long geschrieben = 0;
    for (std::size_t i = 0; i < folge.size(); ++i) {
      if (folge[i].name != "write") continue;
      EXPECT_EQ(folge[i].fd, t) << "write #" << i << " is not to the temporary file";
      EXPECT_GT(i, anlegen);
      geschrieben += folge[i].laenge;
    }
    EXPECT_EQ(geschrieben, static_cast<long long>(fall.text.size()));
    EXPECT_EQ(Erster(folge, 0, [](const Aufruf& a) { return a.name == "ftruncate"; }), kFehlt);

    const std::size_t zuletztGeschrieben = Letzter(folge, Ruf("write", t));
    const std::size_t sync =
        Erster(folge, zuletztGeschrieben == kFehlt ? anlegen : zuletztGeschrieben, Ruf("fsync", t));
    ASSERT_NE(sync, kFehlt) << "the temporary file is not synced after its last write";
    // An unnamed file gets its name only once it is complete on the disk.
    std::string name = zwischen.pfad;
    std::size_t benannt = sync;
    if (unbenannt) {
      benannt = Erster(folge, sync, [&](const Aufruf& a) {
        return a.name == "linkat" && a.pfad == "/proc/self/fd/" + std::to_string(t);
      });
      ASSERT_NE(benannt, kFehlt) << "the unnamed file is not linked after its sync";
      name = folge[benannt].ziel;
      EXPECT_EQ(fs::path(name).parent_path(), ordner.Pfad());
    }
    const std::size_t zu = Erster(folge, benannt, Ruf("close", t));
    ASSERT_NE(zu, kFehlt) << "the temporary file is not closed after its sync";
    const std::size_t umbenennen = Erster(folge, zu, [&](const Aufruf& a) {
      return a.name == "rename" && a.pfad == name && a.ziel == ziel.string();
    });
    ASSERT_NE(umbenennen, kFehlt)
        << "the temporary file is not renamed over the target after closing";
    const std::size_t ordnerAuf = Erster(folge, umbenennen, [&](const Aufruf& a) {
      return a.name == "open" && a.fd >= 0 && a.pfad == ordner.Pfad().string();
    });
    ASSERT_NE(ordnerAuf, kFehlt) << "the folder is not opened after the rename";
    EXPECT_NE(Erster(folge, ordnerAuf, Ruf("fsync", folge[ordnerAuf].fd)), kFehlt)
        << "the folder is not synced after the rename";
  }
}

TEST(Speicherfolge, WritingThroughTheNameReservesTheRoomFirstAndSyncsLast) {
  // A second hard link keeps the save from replacing the file.
  const struct {
    const char* name;
    std::string text;
  } faelle[] = {
      {"longer text", kAlt + "\r\nneu " + std::string(70000, 'n')},
      {"shorter text", "kurz"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    Testordner ordner;
    const fs::path ziel = ordner / "datei.txt";
    std::ofstream(ziel, std::ios::binary) << kAlt;
    fs::create_hard_link(ziel, ordner / "zweit.txt");

    const auto folge = Aufzeichnen(ziel, fall.text);
    SCOPED_TRACE("calls:\n" + Lesbar(folge));
    EXPECT_EQ(Inhalt(ordner / "zweit.txt"), fall.text);
    EXPECT_EQ(Erster(folge, 0, [](const Aufruf& a) { return a.name == "rename"; }), kFehlt);

    const std::size_t auf = Erster(folge, 0, [&](const Aufruf& a) {
      return a.name == "open" && a.fd >= 0 && a.pfad == ziel.string();
    });
    ASSERT_NE(auf, kFehlt);
    const int fd = folge[auf].fd;
    const auto aendert = [&](const Aufruf& a) {
      return (a.name == "write" || a.name == "ftruncate") && a.fd == fd;
    };

    const std::size_t reservieren = Erster(folge, auf, Ruf("posix_fallocate", fd));
    ASSERT_NE(reservieren, kFehlt) << "no room reserved";

    // The old content is on the disk beside the file before the file
    // changes, and goes only once the new one is there.
    struct stat st {};
    ASSERT_EQ(::stat(ziel.c_str(), &st), 0);
    const std::string sicherung = (ordner / (".umlautix-alt-" + std::to_string(st.st_ino))).string();
    const std::size_t gesichert = Erster(folge, auf, [&](const Aufruf& a) {
      return a.name == "open O_EXCL" && a.fd >= 0 && a.pfad == sicherung;
    });
    ASSERT_NE(gesichert, kFehlt) << "no backup beside the file";
    const int s = folge[gesichert].fd;
    long long kopiert = 0;
    for (const auto& a : folge)
      if ((a.name == "write" || a.name == "copy_file_range") && a.fd == s) kopiert += a.laenge;
    EXPECT_EQ(kopiert, static_cast<long long>(kAlt.size()));
    const std::size_t gesynct = Letzter(folge, Ruf("fsync", s));
    ASSERT_NE(gesynct, kFehlt) << "the backup is not synced";
    EXPECT_LT(gesynct, reservieren) << "the file changes before its backup is on the disk";
    EXPECT_EQ(folge[reservieren].anfang, 0);
    EXPECT_EQ(folge[reservieren].laenge, static_cast<long long>(fall.text.size()));
    const std::size_t ersteAenderung = Erster(folge, auf, aendert);
    ASSERT_NE(ersteAenderung, kFehlt);
    EXPECT_LT(reservieren, ersteAenderung) << "the file is changed before the room is reserved";

    long long geschrieben = 0;
    for (const auto& a : folge)
      if (a.name == "write" && a.fd != s) {
        EXPECT_EQ(a.fd, fd) << "a write not to the target or its backup";
        geschrieben += a.laenge;
      }
    EXPECT_EQ(geschrieben, static_cast<long long>(fall.text.size()));

    const std::size_t kuerzen = Letzter(folge, Ruf("ftruncate", fd));
    ASSERT_NE(kuerzen, kFehlt) << "the file is not cut to the new length";
    EXPECT_EQ(folge[kuerzen].laenge, static_cast<long long>(fall.text.size()));
    EXPECT_EQ(Letzter(folge, aendert), kuerzen) << "the cut must come after the last write";
    const std::size_t sync = Erster(folge, kuerzen, Ruf("fsync", fd));
    ASSERT_NE(sync, kFehlt) << "the file is not synced after the cut";
    EXPECT_NE(Erster(folge, sync, Ruf("close", fd)), kFehlt);
    const std::size_t weg = Erster(folge, 0, [&](const Aufruf& a) { return a.name == "unlink" && a.pfad == sicherung; });
    ASSERT_NE(weg, kFehlt) << "the backup is not removed";
    EXPECT_GT(weg, sync) << "the backup goes before the new text is on the disk";
  }
}

// What a save leaves in the folder if the program ends while its text is
// being synced, the longest moment of a save: nothing where the file
// system has files without a name, and otherwise nothing once a signal
// handler has called ZwischendateienEntfernen.
TEST(Speicherfolge, AnEndWhileTheTextIsSyncedLeavesNothingBehind) {
  for (const bool unbenannt : {true, false}) {
    SCOPED_TRACE(unbenannt ? "unnamed temporary file" : "named temporary file");
    Testordner ordner;
    const fs::path ziel = ordner / "datei.txt";
    std::ofstream(ziel, std::ios::binary) << kAlt;
    if (unbenannt && !KannUnbenannt(ordner.Pfad())) GTEST_SKIP() << "no unnamed files here";
    OhneUnbenannteDateien(!unbenannt);
    std::vector<std::string> beimEnde;
    beimSync = [&] {
      if (!beimEnde.empty()) return;
      if (!unbenannt) ZwischendateienEntfernen();
      for (const auto& e : fs::directory_iterator(ordner.Pfad())) beimEnde.push_back(e.path().filename());
    };
    TextdateiSchreiben(ziel, "neu");
    beimSync = nullptr;
    OhneUnbenannteDateien(false);
    EXPECT_EQ(beimEnde, std::vector<std::string>{"datei.txt"});
    // The save itself still ends with the new text in place.
    EXPECT_EQ(Inhalt(ziel), "neu");
  }
}

}  // namespace
}  // namespace umlautix
