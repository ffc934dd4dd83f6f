/*
 * Tests reading, saving and error reporting of a text-file module against real files, each test in
 * a fresh temporary folder. Helpers build byte strings, read files back unchanged, and catch the
 * module's exception so each case can check its kind and error number. Reading must turn each LF
 * and lone CR into CR LF, keep every other byte, and refuse texts beyond a capacity. Saving must
 * write exactly, keep permissions and symbolic links, and leave no extra file behind. Tests that
 * need their own tmpfs skip when mounting fails.
 */
#include "Textdatei.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace umlautix {
namespace {

namespace fs = std::filesystem;
using Art = TextdateiFehler::Art;

// Builds the string byte by byte so that a NUL can sit in the middle, where a string literal would
// end.
std::string Bytes(std::initializer_list<int> werte) {
  std::string s;
  for (int w : werte) s += static_cast<char>(w);
  return s;
}

std::string AlleBytewerte() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// All 256 values in order, with LF (0x0A) and the lone CR (0x0D, followed
// by 0x0E) each a CR LF line break.
std::string AlleBytewerteGelesen() {
  std::string s;
  for (int b = 0; b < 256; ++b) {
    // Replacing the byte itself is enough because no two breaks touch here: 0x0A follows 0x09 and
    // 0x0D is followed by 0x0E, so neither is part of a CR LF pair.
    if (b == 0x0A || b == 0x0D) s += "\r\n";
    else s += static_cast<char>(b);
  }
  return s;
}

std::string Inhalt(const fs::path& pfad) {
  // Binary mode reads the bytes without any conversion, and a file that cannot be opened yields an
  // empty string.
  std::ifstream in(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Anlegen(const fs::path& pfad, const std::string& bytes) {
  // The temporary stream truncates any older content and is closed at the end of the statement, so
  // the file is complete before the next line reads it.
  std::ofstream(pfad, std::ios::binary) << bytes;
}

class Ordner {
 public:
  Ordner() {
    std::string muster = (fs::temp_directory_path() / "textdatei-XXXXXX").string();
    // mkdtemp fills in the six X in the buffer itself and creates the folder with access for the
    // owner only.
    pfad_ = ::mkdtemp(muster.data());
  }
  ~Ordner() {
    std::error_code egal;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(pfad_, egal);
  }
  fs::path operator/(const std::string& name) const { return pfad_ / name; }
  const fs::path& Pfad() const { return pfad_; }
  // Names in the folder: a save must leave no file of its own behind.
  std::vector<std::string> Namen() const {
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(pfad_)) namen.push_back(e.path().filename());
    // Directory order is unspecified; sorting lets tests compare against a fixed sorted list.
    std::sort(namen.begin(), namen.end());
    return namen;
  }

 private:
  fs::path pfad_;
};

// What the operation raised, if anything.
template <typename F>
std::optional<TextdateiFehler> Fehler(F&& f) {
  // Only TextdateiFehler is caught; any other exception leaves the lambda and fails the test.
  try {
    f();
  } catch (const TextdateiFehler& fehler) {
    return fehler;
  }
  return std::nullopt;
}

TEST(Textdatei, LineBreaksBecomeCrLfAndEveryOtherByteStays) {
  const struct {
    const char* name;
    std::string datei;
    std::string text;
  } faelle[] = {
      {"LF", "a\nb", "a\r\nb"},
      {"lone CR", "a\rb", "a\r\nb"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb"},
      {"CR CR LF is two breaks", "a\r\r\nb", "a\r\n\r\nb"},
      {"CR LF stays", "a\r\nb", "a\r\nb"},
      {"breaks at both ends", "\nx\r", "\r\nx\r\n"},
      {"empty file", "", ""},
      {"UTF-8 is read byte by byte", "f\xC3\xBCr", "f\xC3\xBCr"},
      {"a byte-order mark is text", "\xEF\xBB\xBFok", "\xEF\xBB\xBFok"},
      {"NUL in the middle", Bytes({'a', 0, 'b'}), Bytes({'a', 0, 'b'})},
      {"no-break spaces", "a\xA0\xA0z", "a\xA0\xA0z"},
      {"all 256 byte values", AlleBytewerte(), AlleBytewerteGelesen()},
  };
  Ordner ordner;
  for (const auto& fall : faelle) {
    const fs::path pfad = ordner / "datei.txt";
    // Each case reuses the same path, and Anlegen truncates, so no bytes of an earlier case
    // remain.
    Anlegen(pfad, fall.datei);
    EXPECT_EQ(ZeilenumbruecheVereinheitlichen(fall.datei), fall.text) << fall.name;
    // A capacity of 1 MiB is far above the largest case: 256 byte values grow to 258 bytes.
    const std::string gelesen = TextdateiLesen(pfad, 1 << 20);
    EXPECT_EQ(gelesen, fall.text) << fall.name;
    // Written back exactly as read: nothing added, nothing converted.
    TextdateiSchreiben(pfad, gelesen);
    EXPECT_EQ(Inhalt(pfad), fall.text) << fall.name;
  }
}

TEST(Textdatei, SavingWritesTheTextExactlyAndCutsAnOlderLongerFile) {
  Ordner ordner;
  const fs::path pfad = ordner / "datei.txt";
  const struct {
    std::string text;
  } faelle[] = {{"a\r\nb"}, {"ohne Umbruch am Ende"}, {"lang\r\n" + std::string(10000, 'x')},
                {"kurz"}, {""}};
  // The cases run long to short, so "kurz" after the 10006-byte text shows the old tail is cut;
  // file_size confirms no leftover bytes.
  for (const auto& fall : faelle) {
    TextdateiSchreiben(pfad, fall.text);
    EXPECT_EQ(Inhalt(pfad), fall.text);
    EXPECT_EQ(fs::file_size(pfad), fall.text.size());
  }
  // Only the target remains, so no temporary or backup file is left after five saves.
  EXPECT_EQ(ordner.Namen(), std::vector<std::string>{"datei.txt"});
}

TEST(Textdatei, SavingKeepsPermissionsAndGivesANewFileTheUsualOnes) {
  Ordner ordner;
  const fs::path alt = ordner / "alt.txt";
  Anlegen(alt, "vorher");
  ::chmod(alt.c_str(), 0640);
  TextdateiSchreiben(alt, "nachher");
  struct stat st {};
  ASSERT_EQ(::stat(alt.c_str(), &st), 0);
  // The mask keeps permission and special bits and drops the file-type bits of st_mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Inhalt(alt), "nachher");

  // Fixing the umask makes the expected mode independent of the environment: 0666 & ~022 gives
  // 0644.
  const mode_t vorher = ::umask(022);
  const fs::path neu = ordner / "neu.txt";
  TextdateiSchreiben(neu, "neu");
  ::umask(vorher);
  ASSERT_EQ(::stat(neu.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(Textdatei, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
  Ordner ordner;
  fs::create_directory(ordner / "echt");
  const fs::path ziel = ordner / "echt" / "ziel.txt";
  Anlegen(ziel, "alt");
  const struct {
    const char* name;
    fs::path link;
    fs::path verweis;
    fs::path ziel;
  } faelle[] = {
      {"absolute link", ordner / "absolut.txt", ziel, ziel},
      {"relative link", ordner / "relativ.txt", "echt/ziel.txt", ziel},
      {"link to a link", ordner / "kette.txt", "absolut.txt", ziel},
      {"link to a file not yet there", ordner / "neu.txt", "echt/spaeter.txt",
       ordner / "echt" / "spaeter.txt"},
  };
  for (const auto& fall : faelle) {
    // Order matters: kette.txt points to absolut.txt, which the first round creates, and the last
    // link points to a file the save itself must create.
    fs::create_symlink(fall.verweis, fall.link);
    TextdateiSchreiben(fall.link, std::string("durch ") + fall.name);
    EXPECT_TRUE(fs::is_symlink(fall.link)) << fall.name;
    EXPECT_EQ(fs::read_symlink(fall.link), fall.verweis) << fall.name;
    EXPECT_EQ(Inhalt(fall.ziel), std::string("durch ") + fall.name) << fall.name;
  }
  // Only the links and the real folder remain: each save wrote through its link instead of
  // replacing it with a regular file.
  EXPECT_EQ(ordner.Namen(),
            (std::vector<std::string>{"absolut.txt", "echt", "kette.txt", "neu.txt", "relativ.txt"}));
}

TEST(Textdatei, TargetsThatCannotBeWrittenFailBeforeAnythingChanges) {
  Ordner ordner;
  fs::create_directory(ordner / "ordner.txt");
  Anlegen(ordner / "ordner.txt" / "drin", "bleibt");
  const struct {
    const char* name;
    fs::path pfad;
    int fehlernummer;
  } faelle[] = {
      {"a folder in the way", ordner / "ordner.txt", EISDIR},
      {"a missing folder", ordner / "fehlt" / "x.txt", ENOENT},
      {"a file as folder", ordner / "ordner.txt" / "drin" / "x.txt", ENOTDIR},
  };
  for (const auto& fall : faelle) {
    const auto fehler = Fehler([&] { TextdateiSchreiben(fall.pfad, "text"); });
    ASSERT_TRUE(fehler) << fall.name;
    EXPECT_EQ(fehler->art(), Art::Erstellen) << fall.name;
    EXPECT_EQ(fehler->Fehlernummer(), fall.fehlernummer) << fall.name;
  }
  // The file inside the blocking folder is unchanged, and no new name appeared in the folder.
  EXPECT_EQ(Inhalt(ordner / "ordner.txt" / "drin"), "bleibt");
  EXPECT_EQ(ordner.Namen(), std::vector<std::string>{"ordner.txt"});
}

// A small tmpfs of its own; mounting needs root.
class Einhaengung {
 public:
  explicit Einhaengung(const fs::path& pfad, const char* optionen) : pfad_(pfad) {
    fs::create_directory(pfad);
    // eingehaengt_ records success so that the destructor unmounts only what this object mounted
    // and the test can skip otherwise.
    eingehaengt_ = ::mount("tmpfs", pfad.c_str(), "tmpfs", 0, optionen) == 0;
  }
  ~Einhaengung() {
    // MNT_DETACH unmounts lazily, so cleanup succeeds even if something still holds the mount.
    if (eingehaengt_) ::umount2(pfad_.c_str(), MNT_DETACH);
  }
  bool Eingehaengt() const { return eingehaengt_; }
  bool NurLesen() {
    // Remounting read-only keeps files already written there readable.
    return ::mount(nullptr, pfad_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  fs::path pfad_;
  bool eingehaengt_ = false;
};

TEST(Textdatei, AReadOnlyFileSystemRefusesTheSaveAndKeepsTheFile) {
  Ordner ordner;
  Einhaengung platte(ordner / "platte", "size=64k");
  if (!platte.Eingehaengt()) GTEST_SKIP() << "kann kein tmpfs einhängen (nicht root?)";
  const fs::path pfad = ordner / "platte" / "alt.txt";
  // The old file is written before the remount so that both an existing and a new target can be
  // tried on the read-only system.
  Anlegen(pfad, "vorher");
  ASSERT_TRUE(platte.NurLesen());
  for (const fs::path& ziel : {pfad, ordner / "platte" / "neu.txt"}) {
    const auto fehler = Fehler([&] { TextdateiSchreiben(ziel, "nachher"); });
    ASSERT_TRUE(fehler) << ziel;
    EXPECT_EQ(fehler->art(), Art::Erstellen) << ziel;
    EXPECT_EQ(fehler->Fehlernummer(), EROFS) << ziel;
  }
  EXPECT_EQ(Inhalt(pfad), "vorher");
}

TEST(Textdatei, AFullDiskFailsTheSaveAndLeavesThePreviousFileWhole) {
  Ordner ordner;
  Einhaengung platte(ordner / "platte", "size=64k");
  if (!platte.Eingehaengt()) GTEST_SKIP() << "kann kein tmpfs einhängen (nicht root?)";
  const fs::path pfad = ordner / "platte" / "alt.txt";
  // The old file of 8008 bytes fits into the 64 KiB tmpfs, while the new text of 256 KiB does not.
  const std::string vorher = "vorher\r\n" + std::string(8000, 'v');
  Anlegen(pfad, vorher);
  const auto fehler = Fehler([&] { TextdateiSchreiben(pfad, std::string(256 * 1024, 'n')); });
  ASSERT_TRUE(fehler);
  EXPECT_EQ(fehler->art(), Art::Schreiben);
  EXPECT_EQ(Inhalt(pfad), vorher);
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner / "platte")) namen.push_back(e.path().filename());
  // Only alt.txt is there: the failed save left no partial file behind.
  EXPECT_EQ(namen, std::vector<std::string>{"alt.txt"});
}

TEST(Textdatei, ReadingFailsForWhatIsNoReadableFile) {
  Ordner ordner;
  fs::create_directory(ordner / "ordner.txt");
  const struct {
    const char* name;
    fs::path pfad;
    int fehlernummer;
  } faelle[] = {
      {"missing file", ordner / "fehlt.txt", ENOENT},
      {"a folder", ordner / "ordner.txt", EISDIR},
  };
  for (const auto& fall : faelle) {
    const auto fehler = Fehler([&] { TextdateiLesen(fall.pfad, 1 << 20); });
    ASSERT_TRUE(fehler) << fall.name;
    EXPECT_EQ(fehler->art(), Art::Oeffnen) << fall.name;
    EXPECT_EQ(fehler->Fehlernummer(), fall.fehlernummer) << fall.name;
  }
}

TEST(Textdatei, ANamedPipeWithoutWriterReadsAsEmptyInsteadOfHanging) {
  Ordner ordner;
  const fs::path rohr = ordner / "rohr.txt";
  // With no writer ever opening the FIFO, a plain blocking open for reading would not return.
  ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
  EXPECT_EQ(TextdateiLesen(rohr, 1 << 20), "");
}

TEST(Textdatei, TextsBeyondTheCapacityAreRefused) {
  const struct {
    const char* name;
    std::string datei;
    std::size_t hoechstens;
    bool passt;
  } faelle[] = {
      {"exactly the capacity", "abcd", 4, true},
      {"one byte more", "abcde", 4, false},
      {"CR LF already", "a\r\nb", 4, true},
      {"a lone LF grows to CR LF beyond it", "ab\nc", 4, false},
      {"empty at capacity 0", "", 0, true},
  };
  Ordner ordner;
  for (const auto& fall : faelle) {
    Anlegen(ordner / "datei.txt", fall.datei);
    const auto fehler = Fehler([&] { TextdateiLesen(ordner / "datei.txt", fall.hoechstens); });
    EXPECT_EQ(!fehler, fall.passt) << fall.name;
    if (fehler) EXPECT_EQ(fehler->art(), Art::Kapazitaet) << fall.name;
  }
}

TEST(Textdatei, AFileBeyondTheCapacityIsRefusedBeforeItIsRead) {
  // A sparse file of 64 GiB: reading it first would run out of memory.
  Ordner ordner;
  const fs::path pfad = ordner / "riesig.txt";
  Anlegen(pfad, "");
  // 64 << 30 bytes is 64 GiB, against a capacity of 256 << 20 bytes, 256 MiB.
  fs::resize_file(pfad, std::uintmax_t{64} << 30);
  const auto fehler = Fehler([&] { TextdateiLesen(pfad, std::size_t{256} << 20); });
  ASSERT_TRUE(fehler);
  EXPECT_EQ(fehler->art(), Art::Kapazitaet);
}

TEST(Textdatei, ReasonTextsAreGermanWithoutAClosingPoint) {
  const struct {
    int fehlernummer;
    const char* grund;
  } faelle[] = {
      {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
      {EACCES, "Keine Berechtigung"},
      {EROFS, "Das Dateisystem ist nur lesbar"},
      {EISDIR, "Ist ein Verzeichnis"},
      {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
  };
  // The texts are compared exactly, so a trailing point or other wording fails the case.
  for (const auto& fall : faelle) EXPECT_EQ(Systemgrund(fall.fehlernummer), fall.grund);
}

}  // namespace
}  // namespace umlautix
