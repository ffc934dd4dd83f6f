// Saving keeps everything of a file but its content, for an ordinary user
// as for root: owner, group, other names, ACLs and extended attributes.
// Most cases need other users, so they run as root and drop to an
// ordinary user in a child process.

#include "Textdatei.h"
#include "testordner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace umlautix {
namespace {

namespace fs = std::filesystem;
using Art = TextdateiFehler::Art;

// Ids that need no entry in the user database.
constexpr uid_t kBenutzer = 4711;  // the ordinary user who saves
// The value 4712 also appears literally as u:4712 in the setfacl arguments of
// ACLsAndExtendedAttributesAreKept, so changing this id means changing those strings too.
constexpr uid_t kKollege = 4712;   // someone else
constexpr gid_t kEigeneGruppe = 4711;
// 4800 likewise appears literally as g:4800 in the ACL rows. SpeichernAlsBenutzer makes the user a
// supplementary member of this group.
constexpr gid_t kTeam = 4800;       // the user is a member
// Only root can give a file this group, because a process without privilege may chown a file only
// to a group it belongs to. A row with this group therefore expects the file written through its
// name rather than replaced.
constexpr gid_t kFremdeGruppe = 4812;  // the user is not

// Owner, group and mode bits applied together. rechte may carry set-user-id or set-group-id bits
// such as 04750 or 02775.
struct Besitz {
  uid_t uid;
  gid_t gid;
  mode_t rechte;
};

// chown comes before chmod because on Linux changing a regular file's owner clears its set-user-id
// and set-group-id bits, even for root. In the other order 04750 would end up as 0750. Failures
// are only recorded, so a row goes on after one.
void Besitzen(const fs::path& pfad, Besitz besitz) {
  EXPECT_EQ(::chown(pfad.c_str(), besitz.uid, besitz.gid), 0) << pfad;
  EXPECT_EQ(::chmod(pfad.c_str(), besitz.rechte), 0) << pfad;
}

void Anlegen(const fs::path& pfad, const std::string& bytes, Besitz besitz) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Besitzen changes owner and mode. Unlike the two-argument Anlegen of testordner.h, this one
  // creates no missing folders.
  std::ofstream(pfad, std::ios::binary) << bytes;
  Besitzen(pfad, besitz);
}

struct stat Status(const fs::path& pfad) {
  // Zero-initialised so that after a failed stat, already recorded by the EXPECT, the caller
  // compares zeros rather than indeterminate values.
  struct stat st {};
  EXPECT_EQ(::stat(pfad.c_str(), &st), 0) << pfad;
  return st;
}

// Every extended attribute of a file, ACLs included, by name.
std::map<std::string, std::string> Attribute(const fs::path& pfad) {
  std::map<std::string, std::string> attribute;
  // Names and values are each read into a fixed 65536-byte buffer. When listxattr fails or finds
  // no names, the map stays empty.
  std::string namen(65536, '\0');
  const ssize_t laenge = ::listxattr(pfad.c_str(), namen.data(), namen.size());
  if (laenge <= 0) return attribute;
  namen.resize(static_cast<std::size_t>(laenge));
  // The list holds names, each ended by a NUL, and anfang jumps past the next NUL. For "a\0bc\0"
  // (length 5): anfang 0 gives "a"; find yields 1, so anfang 2 gives "bc"; find yields 4, so
  // anfang 5 ends the loop.
  for (std::size_t anfang = 0; anfang < namen.size(); anfang = namen.find('\0', anfang) + 1) {
    const std::string name = namen.c_str() + anfang;
    std::string wert(65536, '\0');
    const ssize_t n = ::getxattr(pfad.c_str(), name.c_str(), wert.data(), wert.size());
    // A value that getxattr cannot read is kept as an empty string, so its name still counts when
    // two maps are compared.
    wert.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    attribute[name] = wert;
  }
  return attribute;
}

// Runs a program and gives its exit status; 127 when it cannot be started.
int Aufrufen(std::vector<std::string> argumente) {
  const pid_t kind = ::fork();
  if (kind == 0) {
    // Only standard output goes to /dev/null; error output still reaches the test log.
    const int stumm = ::open("/dev/null", O_WRONLY);
    ::dup2(stumm, 1);
    std::vector<char*> argv;
    // argumente is a by-value copy so that data() gives the non-const char* that execvp takes. The
    // strings outlive the call because exec either replaces the process or falls through to _exit.
    for (auto& a : argumente) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  // A child ended by a signal gives -1, which is distinct from any exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Crosses the pipe from the child as raw bytes, so it must stay trivially copyable; both processes
// run the same binary, so the layout matches. fehlernummer -1 marks that the child could not take
// the user's identity.
struct Ergebnis {
  bool gespeichert = false;
  Art art = Art::Erstellen;
  int fehlernummer = 0;
};

// Saves as the given user in a child process; the test process stays root.
Ergebnis SpeichernAls(uid_t uid, gid_t gid, std::vector<gid_t> gruppen, const fs::path& pfad,
                      const std::string& text) {
  int rohr[2];
  EXPECT_EQ(::pipe(rohr), 0);
  const pid_t kind = ::fork();
  if (kind == 0) {
    ::close(rohr[0]);
    Ergebnis ergebnis;
    // Order matters: setgroups and setresgid need root, which setresuid gives up. Setting real,
    // effective and saved ids alike means the child cannot return to root.
    if (::setgroups(gruppen.size(), gruppen.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
      ergebnis.fehlernummer = -1;
    } else {
      try {
        TextdateiSchreiben(pfad, text);
        ergebnis.gespeichert = true;
      } catch (const TextdateiFehler& fehler) {
        ergebnis.art = fehler.art();
        ergebnis.fehlernummer = fehler.Fehlernummer();
      }
    }
    // _exit ends the child without running destructors or the remaining tests, which belong to the
    // parent process.
    const bool ok = ::write(rohr[1], &ergebnis, sizeof ergebnis) == sizeof ergebnis;
    ::_exit(ok ? 0 : 1);
  }
  ::close(rohr[1]);
  Ergebnis ergebnis;
  // If the child dies before writing, read returns 0, this expectation fails, and ergebnis keeps
  // its defaults with gespeichert false.
  EXPECT_EQ(::read(rohr[0], &ergebnis, sizeof ergebnis), static_cast<ssize_t>(sizeof ergebnis));
  ::close(rohr[0]);
  int status = 0;
  ::waitpid(kind, &status, 0);
  // Separates a failed identity switch from a failed save, which would carry a real error number.
  EXPECT_NE(ergebnis.fehlernummer, -1) << "could not become uid " << uid;
  return ergebnis;
}

Ergebnis SpeichernAlsBenutzer(const fs::path& pfad, const std::string& text) {
  // The user's primary group is kEigeneGruppe, with kTeam as a supplementary group; kFremdeGruppe
  // is left out.
  return SpeichernAls(kBenutzer, kEigeneGruppe, {kEigeneGruppe, kTeam}, pfad, text);
}

Ergebnis Speichern(const fs::path& pfad, const std::string& text) {
  // The same capture as in the child of SpeichernAls, but run as root in the test process itself.
  Ergebnis ergebnis;
  try {
    TextdateiSchreiben(pfad, text);
    ergebnis.gespeichert = true;
  } catch (const TextdateiFehler& fehler) {
    ergebnis.art = fehler.art();
    ergebnis.fehlernummer = fehler.Fehlernummer();
  }
  return ergebnis;
}

std::vector<std::string> Namen(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename());
  // Sorted so that comparisons with literal vectors do not depend on the order in which the
  // directory lists its entries.
  std::sort(namen.begin(), namen.end());
  return namen;
}

class SpeicherwegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every case here changes owners, switches users or mounts, and all of these need root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  }
};

// kVorher is 327 bytes: 27 bytes with three bytes above 0x7F and CR LF line ends, then 300 'v'.
// kLaenger is 5017 bytes and kKuerzer 4, so the rows check growing and shrinking a file, and a
// file written through its name must also lose its old tail.
const std::string kVorher = "vorher: \xE4\xF6\xFC\r\nzweite Zeile\r\n" + std::string(300, 'v');
const std::string kLaenger = "nachher: &auml;\r\n" + std::string(5000, 'n');
const std::string kKuerzer = "kurz";

// wurzel/ordner/datei.txt holding kVorher, folder and file each with the
// given owner and permissions.
fs::path DateiImOrdner(const Testordner& wurzel, Besitz ordner, Besitz datei) {
  // The folder is made by root and then handed over. The 0755 root folder from Testordner lets the
  // switched user reach it.
  fs::create_directory(wurzel / "ordner");
  Besitzen(wurzel / "ordner", ordner);
  const fs::path pfad = wurzel / "ordner" / "datei.txt";
  Anlegen(pfad, kVorher, datei);
  return pfad;
}

// Whether the file was replaced by a new one or written through its name.
enum class Weg { Ersetzt, Ueberschrieben };

TEST_F(SpeicherwegTest, AnOrdinaryUserSavesAndTheFileKeepsOwnerGroupAndNames) {
  const struct {
    const char* name;
    uid_t ordnerBesitzer;
    gid_t ordnerGruppe;
    mode_t ordnerRechte;
    uid_t besitzer;
    gid_t gruppe;
    mode_t rechte;
    bool zweiterName;
    std::string text;
    Weg weg;
  } faelle[] = {
      {"own file in own folder", kBenutzer, kEigeneGruppe, 0755, kBenutzer, kEigeneGruppe, 0640,
       false, kLaenger, Weg::Ersetzt},
      {"own file in a folder the user cannot write", 0, 0, 0755, kBenutzer, kEigeneGruppe, 0644,
       false, kLaenger, Weg::Ueberschrieben},
      {"own file, shorter text, folder not writable", 0, 0, 0755, kBenutzer, kEigeneGruppe, 0644,
       false, kKuerzer, Weg::Ueberschrieben},
      {"colleague's group-writable file in a team folder", 0, kTeam, 02775, kKollege, kTeam, 0664,
       false, kLaenger, Weg::Ueberschrieben},
      {"colleague's writable file in the user's own folder", kBenutzer, kEigeneGruppe, 0755,
       kKollege, kKollege, 0666, false, kKuerzer, Weg::Ueberschrieben},
      {"own file of a group the user is not in", kBenutzer, kEigeneGruppe, 0755, kBenutzer,
       kFremdeGruppe, 0664, false, kLaenger, Weg::Ueberschrieben},
      {"own set-user-id file in own folder", kBenutzer, kEigeneGruppe, 0755, kBenutzer,
       kEigeneGruppe, 04750, false, kLaenger, Weg::Ersetzt},
      {"own file with the team's group", kBenutzer, kEigeneGruppe, 0755, kBenutzer, kTeam, 0660,
       false, kLaenger, Weg::Ersetzt},
      {"file with a second hard link", kBenutzer, kEigeneGruppe, 0755, kBenutzer, kEigeneGruppe,
       0644, true, kLaenger, Weg::Ueberschrieben},
      {"second hard link, shorter text", kBenutzer, kEigeneGruppe, 0755, kBenutzer,
       kEigeneGruppe, 0644, true, kKuerzer, Weg::Ueberschrieben},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    Testordner wurzel;
    const fs::path pfad =
        DateiImOrdner(wurzel, {fall.ordnerBesitzer, fall.ordnerGruppe, fall.ordnerRechte},
                      {fall.besitzer, fall.gruppe, fall.rechte});
    const fs::path ordner = pfad.parent_path();
    // The second link is made before the stat, so vorher already counts two links.
    if (fall.zweiterName) fs::create_hard_link(pfad, ordner / "zweit.txt");
    const struct stat vorher = Status(pfad);

    const Ergebnis ergebnis = SpeichernAlsBenutzer(pfad, fall.text);

    EXPECT_TRUE(ergebnis.gespeichert) << Systemgrund(ergebnis.fehlernummer);
    EXPECT_EQ(Inhalt(pfad), fall.text);
    const struct stat nachher = Status(pfad);
    EXPECT_EQ(nachher.st_uid, fall.besitzer);
    EXPECT_EQ(nachher.st_gid, fall.gruppe);
    // Masking with 07777 keeps the set-user-id, set-group-id and sticky bits, so 04750 is checked
    // whole.
    EXPECT_EQ(nachher.st_mode & 07777, fall.rechte);
    // The same inode means the file was written through its name; a replaced file has a new inode.
    // In the rows, replacement is expected exactly where the user owns the file, may write the
    // folder, belongs to its group, and the file has one name.
    EXPECT_EQ(nachher.st_ino == vorher.st_ino, fall.weg == Weg::Ueberschrieben);
    if (fall.zweiterName) {
      EXPECT_EQ(Inhalt(ordner / "zweit.txt"), fall.text);
      // A link count of two shows that no name was added to or lost from the inode.
      EXPECT_EQ(nachher.st_nlink, 2u);
    }
    // Written through its name or replaced, the folder holds what it held:
    // neither the new file nor the old content kept aside stays.
    EXPECT_EQ(Namen(ordner), fall.zweiterName
                                 ? (std::vector<std::string>{"datei.txt", "zweit.txt"})
                                 : std::vector<std::string>{"datei.txt"});
  }
}

TEST_F(SpeicherwegTest, AFileTheUserMayNotWriteStaysByteForByte) {
  const struct {
    const char* name;
    uid_t ordnerBesitzer;
    mode_t ordnerRechte;
    uid_t besitzer;
    mode_t rechte;
  } faelle[] = {
      {"colleague's read-only file in the user's own folder", kBenutzer, 0755, kKollege, 0644},
      {"colleague's read-only file in a folder the user cannot write", 0, 0755, kKollege, 0644},
      {"own file without write permission", kBenutzer, 0755, kBenutzer, 0444},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    Testordner wurzel;
    // Group ids equal owner ids: root's 0, kBenutzer's 4711 (which is kEigeneGruppe), or
    // kKollege's 4712.
    const fs::path pfad =
        DateiImOrdner(wurzel, {fall.ordnerBesitzer, fall.ordnerBesitzer, fall.ordnerRechte},
                      {fall.besitzer, fall.besitzer, fall.rechte});
    const fs::path ordner = pfad.parent_path();

    const Ergebnis ergebnis = SpeichernAlsBenutzer(pfad, kLaenger);

    EXPECT_FALSE(ergebnis.gespeichert);
    // The refusal is expected as Art::Erstellen with EACCES in all three rows, even where the
    // folder itself is writable.
    EXPECT_EQ(ergebnis.art, Art::Erstellen);
    EXPECT_EQ(ergebnis.fehlernummer, EACCES);
    EXPECT_EQ(Inhalt(pfad), kVorher);
    // No half-written copy is left next to the file.
    EXPECT_EQ(Namen(ordner), std::vector<std::string>{"datei.txt"});
  }
}

// A small file system of its own: a tmpfs, or ext4 in an image file on a
// loop device. ext4 keeps what a failed reservation took, tmpfs gives it
// back.
class Platte {
 public:
  enum class Art { Tmpfs, Ext4 };
  // For tmpfs, a failed mount only leaves Eingehaengt false. For ext4, a 2 MiB image is made with
  // truncate and mkfs.ext4; a failure there sets WerkzeugFehlt, while a failed loop mount again
  // leaves only Eingehaengt false.
  Platte(Art art, const fs::path& ordner) : pfad_(ordner / "platte") {
    fs::create_directory(pfad_);
    if (art == Art::Tmpfs) {
      // 64 KiB caps the whole tmpfs, so a few tens of KiB of writes fill it.
      eingehaengt_ = ::mount("tmpfs", pfad_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
      return;
    }
    const std::string abbild = (ordner / "platte.img").string();
    if (Aufrufen({"truncate", "-s", "2M", abbild}) != 0 || Aufrufen({"mkfs.ext4", "-q", "-F", abbild}) != 0) {
      werkzeugFehlt_ = true;
      return;
    }
    eingehaengt_ = Aufrufen({"mount", "-o", "loop", abbild, pfad_.string()}) == 0;
  }
  ~Platte() {
    // MNT_DETACH detaches even while something still holds the mount, so the destructor does not
    // leave it in place.
    if (eingehaengt_) ::umount2(pfad_.c_str(), MNT_DETACH);
  }
  bool Eingehaengt() const { return eingehaengt_; }
  // The image could not be made: the machine lacks a package, not the
  // kernel a loop device.
  bool WerkzeugFehlt() const { return werkzeugFehlt_; }
  fs::path operator/(const std::string& name) const { return pfad_ / name; }

 private:
  fs::path pfad_;
  bool eingehaengt_ = false;
  bool werkzeugFehlt_ = false;
};

TEST_F(SpeicherwegTest, AFullDiskLeavesTheOldFileWholeOnEitherPath) {
  const struct {
    const char* name;
    Platte::Art platte;
    bool alsBenutzer;  // in a folder the user cannot write
    bool zweiterName;
  } faelle[] = {
      {"tmpfs, root, replaced", Platte::Art::Tmpfs, false, false},
      {"tmpfs, root, second hard link", Platte::Art::Tmpfs, false, true},
      {"tmpfs, ordinary user, folder not writable", Platte::Art::Tmpfs, true, false},
      // Last: ext4 keeps what a failed reservation took, so only these rows
      // show that it is given back. Where the kernel gives no loop device,
      // they end the test.
      {"ext4, root, replaced", Platte::Art::Ext4, false, false},
      {"ext4, root, second hard link", Platte::Art::Ext4, false, true},
      {"ext4, ordinary user, folder not writable", Platte::Art::Ext4, true, false},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    Testordner wurzel;
    // platte is declared after wurzel, so it is destroyed first and unmounts before Testordner
    // removes the folder.
    Platte platte(fall.platte, wurzel.Pfad());
    ASSERT_FALSE(platte.WerkzeugFehlt()) << "mkfs.ext4 missing (package e2fsprogs)";
    // GTEST_SKIP returns from the whole test, so later rows never run.
    if (!platte.Eingehaengt() && fall.platte == Platte::Art::Ext4)
      GTEST_SKIP() << "the kernel gives no loop device for an ext4 image (mount -o loop failed), "
                   << "rows skipped from: " << fall.name;
    ASSERT_TRUE(platte.Eingehaengt());
    const fs::path pfad = platte / "alt.txt";
    // The old file is 8327 bytes: the 327 of kVorher plus 8000.
    const std::string vorher = kVorher + std::string(8000, 'w');
    Anlegen(pfad, vorher, {kBenutzer, kEigeneGruppe, 0644});
    if (fall.zweiterName) fs::create_hard_link(pfad, platte / "zweit.txt");
    // riesig is 4 MiB (4 << 20), larger than either file system. On tmpfs, the 40000-byte file
    // written afterwards fits in 64 KiB beside the 8327-byte old file only if what the failed
    // write took is free again.
    const std::string riesig(4 << 20, 'n');

    const Ergebnis ergebnis =
        fall.alsBenutzer ? SpeichernAlsBenutzer(pfad, riesig) : Speichern(pfad, riesig);

    EXPECT_FALSE(ergebnis.gespeichert);
    EXPECT_EQ(ergebnis.art, Art::Schreiben);
    EXPECT_EQ(ergebnis.fehlernummer, ENOSPC);
    EXPECT_EQ(Inhalt(pfad), vorher);
    EXPECT_EQ(fs::file_size(pfad), vorher.size());
    if (fall.zweiterName) EXPECT_EQ(Inhalt(platte / "zweit.txt"), vorher);
    // The room that was free before is free again: nothing was left taken.
    EXPECT_TRUE(Speichern(platte / "klein.txt", std::string(40000, 'k')).gespeichert);
  }
}

TEST_F(SpeicherwegTest, AFileMountedOverTheTargetIsWrittenThroughItsName) {
  // The name cannot be replaced while a file is mounted on it (EBUSY).
  Testordner ordner;
  const fs::path quelle = ordner / "quelle.txt";
  const fs::path ziel = ordner / "ziel.txt";
  Anlegen(quelle, kVorher, {0, 0, 0644});
  Anlegen(ziel, "darunter", {0, 0, 0644});
  // quelle is bind-mounted onto ziel, so the name ziel shows quelle's inode until the unmount.
  ASSERT_EQ(::mount(quelle.c_str(), ziel.c_str(), nullptr, MS_BIND, nullptr), 0)
      << Systemgrund(errno);

  const Ergebnis ergebnis = Speichern(ziel, kLaenger);
  ::umount2(ziel.c_str(), MNT_DETACH);

  // Checked after the unmount: the saved text landed in quelle, while the file beneath ziel still
  // holds "darunter".
  EXPECT_TRUE(ergebnis.gespeichert) << Systemgrund(ergebnis.fehlernummer);
  EXPECT_EQ(Inhalt(quelle), kLaenger);
  EXPECT_EQ(Inhalt(ziel), "darunter");
  // No temporary name survives in the folder.
  EXPECT_EQ(Namen(ordner.Pfad()), (std::vector<std::string>{"quelle.txt", "ziel.txt"}));
}

TEST_F(SpeicherwegTest, ACLsAndExtendedAttributesAreKept) {
  // A missing setfacl fails the test rather than skipping it.
  if (Aufrufen({"setfacl", "--version"}) != 0) GTEST_FAIL() << "setfacl missing (package acl)";
  const struct {
    const char* name;
    bool alsBenutzer;
    std::vector<std::string> dateiAcl;   // setfacl arguments for the file
    std::vector<std::string> ordnerAcl;  // setfacl arguments for the folder
    bool attribut;                       // a user.* attribute as well
    bool ordnerBeschreibbar;
  } faelle[] = {
      {"root, ACL for a colleague", false, {"-m", "u:4712:rw,g:4800:r"}, {}, false, true},
      {"ordinary user, ACL for a colleague", true, {"-m", "u:4712:rw"}, {}, false, true},
      {"ordinary user, ACL, folder not writable", true, {"-m", "u:4712:rw"}, {}, false, false},
      {"folder's default ACL adds none to a file without", true, {}, {"-d", "-m", "u:4712:rwx"},
       false, true},
      {"folder's default ACL does not replace the file's own", false, {"-m", "g:4800:rw"},
       {"-d", "-m", "u:4712:r"}, false, true},
      // Last: where the file system keeps no user attributes, it ends the test.
      {"ordinary user, user attribute", true, {}, {}, true, true},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    Testordner wurzel;
    // A folder owned by root (0) with 0755 keeps the user from creating files beside the file;
    // owned by kBenutzer, it is writable.
    const fs::path pfad =
        DateiImOrdner(wurzel, {fall.ordnerBeschreibbar ? kBenutzer : 0, kEigeneGruppe, 0755},
                      {kBenutzer, kEigeneGruppe, 0640});
    const fs::path ordner = pfad.parent_path();
    if (!fall.dateiAcl.empty()) {
      std::vector<std::string> aufruf{"setfacl"};
      aufruf.insert(aufruf.end(), fall.dateiAcl.begin(), fall.dateiAcl.end());
      aufruf.push_back(pfad.string());
      ASSERT_EQ(Aufrufen(aufruf), 0);
    }
    // 10 is the length of "Handarbeit", which is written without its NUL.
    if (fall.attribut &&
        ::setxattr(pfad.c_str(), "user.herkunft", "Handarbeit", 10, 0) != 0) {
      GTEST_SKIP() << "no user attributes here: " << Systemgrund(errno);
    }
    // The folder's default ACL is set after the file exists, so only a newly created file would
    // inherit it. The attribute comparison after saving catches that.
    if (!fall.ordnerAcl.empty()) {
      std::vector<std::string> aufruf{"setfacl"};
      aufruf.insert(aufruf.end(), fall.ordnerAcl.begin(), fall.ordnerAcl.end());
      aufruf.push_back(ordner.string());
      ASSERT_EQ(Aufrufen(aufruf), 0);
    }
    const auto attributeVorher = Attribute(pfad);
    const mode_t rechteVorher = Status(pfad).st_mode & 07777;
    // Access ACLs appear in listxattr as system attributes, so the map is empty exactly when
    // neither an ACL nor the user attribute was set.
    ASSERT_EQ(attributeVorher.empty(), fall.dateiAcl.empty() && !fall.attribut);

    const Ergebnis ergebnis =
        fall.alsBenutzer ? SpeichernAlsBenutzer(pfad, kLaenger) : Speichern(pfad, kLaenger);

    EXPECT_TRUE(ergebnis.gespeichert) << Systemgrund(ergebnis.fehlernummer);
    EXPECT_EQ(Inhalt(pfad), kLaenger);
    EXPECT_EQ(Attribute(pfad), attributeVorher);
    // With an access ACL, the group bits of the mode stand for the ACL's mask, so the mode is
    // compared as well.
    EXPECT_EQ(Status(pfad).st_mode & 07777, rechteVorher);
    EXPECT_EQ(Namen(ordner), std::vector<std::string>{"datei.txt"});
  }
}

}  // namespace
}  // namespace umlautix
