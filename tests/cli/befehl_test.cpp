// The program as a user runs it: options, files, folders, standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Textdatei.h"
#include "Umwandlung.h"

namespace {

namespace fs = std::filesystem;

std::string Inhalt(const fs::path& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Anlegen(const fs::path& pfad, const std::string& bytes) {
  fs::create_directories(pfad.parent_path());
  std::ofstream(pfad, std::ios::binary) << bytes;
}

class Ordner {
 public:
  Ordner() {
    std::string muster = (fs::temp_directory_path() / "umwandeln-XXXXXX").string();
    pfad_ = ::mkdtemp(muster.data());
  }
  ~Ordner() {
    std::error_code egal;
    fs::permissions(pfad_, fs::perms::owner_all, fs::perm_options::add, egal);
    for (auto& e : fs::recursive_directory_iterator(pfad_, egal))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, egal);
    fs::remove_all(pfad_, egal);
  }
  fs::path operator/(const std::string& name) const { return pfad_ / name; }
  const fs::path& Pfad() const { return pfad_; }

 private:
  fs::path pfad_;
};

std::vector<std::string> Namen(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename());
  std::sort(namen.begin(), namen.end());
  return namen;
}

struct Ergebnis {
  int code = -1;
  std::string aus;
  std::string fehler;
};

// Runs the program in `ordner` with `eingabe` on its standard input.
Ergebnis Aufruf(const fs::path& ordner, std::vector<std::string> argumente, const std::string& eingabe = "") {
  const fs::path ein = ordner / ".ein", aus = ordner / ".aus", fehler = ordner / ".fehler";
  Anlegen(ein, eingabe);
  argumente.insert(argumente.begin(), UMLAUTIX_UMWANDELN);
  std::vector<char*> argv;
  for (auto& a : argumente) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t kind = ::fork();
  if (kind == 0) {
    if (::chdir(ordner.c_str()) != 0) ::_exit(126);
    ::dup2(::open(ein.c_str(), O_RDONLY), 0);
    ::dup2(::open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  Ergebnis e;
  e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.aus = Inhalt(aus);
  e.fehler = Inhalt(fehler);
  fs::remove(ein);
  fs::remove(aus);
  fs::remove(fehler);
  return e;
}

const std::string kProgramm = "umlautix-umwandeln: ";
const std::string kHinweis = kProgramm + "Weitere Informationen mit \xC2\xBBumlautix-umwandeln --help\xC2\xAB.\n";

TEST(Befehl, HelpAndVersionGoToStandardOutputAndUsageErrorsExit2WithAHint) {
  Ordner ordner;
  const Ergebnis hilfe = Aufruf(ordner.Pfad(), {"--help"});
  EXPECT_EQ(hilfe.code, 0);
  EXPECT_EQ(hilfe.aus.rfind("Aufruf: umlautix-umwandeln [OPTION]... [PFAD]...\n", 0), 0u);
  EXPECT_NE(hilfe.aus.find("--kodierung"), std::string::npos);
  EXPECT_EQ(hilfe.fehler, "");
  const Ergebnis version = Aufruf(ordner.Pfad(), {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.aus.rfind("umlautix-umwandeln (Umlautix) ", 0), 0u);

  const struct {
    const char* name;
    std::vector<std::string> argumente;
    std::string meldung;
  } faelle[] = {
      {"unknown short option", {"-x"}, "ung\xC3\xBCltige Option -- 'x'"},
      {"unknown long option", {"--laut"}, "unbekannte Option \xC2\xBB--laut\xC2\xAB"},
      {"missing value", {"-k"}, "Option -k braucht einen Wert"},
      {"unknown encoding", {"--kodierung=latin9"}, "ung\xC3\xBCltige Kodierung \xC2\xBBlatin9\xC2\xAB (auto, cp1252 oder utf-8)"},
      {"-i with -p", {"-i", "-p", "a.txt"}, "-i und -p schlie\xC3\x9F" "en einander aus"},
      {"-s with -r", {"-r", "-s"}, "-s gilt nur f\xC3\xBCr die Umwandlung in Referenzen, nicht mit -r"},
      {"-i on standard input", {"-i"}, "-i braucht Dateien oder Ordner, nicht die Standardeingabe"},
  };
  for (const auto& fall : faelle) {
    const Ergebnis e = Aufruf(ordner.Pfad(), fall.argumente, "\xE4");
    EXPECT_EQ(e.code, 2) << fall.name;
    EXPECT_EQ(e.aus, "") << fall.name;
    EXPECT_EQ(e.fehler, kProgramm + fall.meldung + "\n" + kHinweis) << fall.name;
  }
}

TEST(Befehl, StandardInputGoesToStandardOutputInEachListAndEncoding) {
  Ordner ordner;
  const struct {
    const char* name;
    std::vector<std::string> argumente;
    std::string eingabe;
    std::string ausgabe;
  } faelle[] = {
      {"default list", {}, std::string("<b>B\xE4r</b> & \0\r\n", 17),
       std::string("<b>B&auml;r</b> &amp; \0\r\n", 26)},
      {"with brackets", {"-m"}, "<b>B\xE4r</b>", "&lt;b&gt;B&auml;r&lt;/b&gt;"},
      {"backwards", {"-r"}, "&lt;p&gt;Stra&szlig;e", "<p>Stra\xDF" "e"},
      {"UTF-8 by its bytes", {}, "\xEF\xBB\xBF" "B\xC3\xA4r", "\xEF\xBB\xBF" "B&auml;r"},
      {"UTF-8 backwards when asked", {"-r", "-k", "utf-8"}, "&Auml;rger", "\xC3\x84rger"},
      {"declared UTF-8", {"-r"}, "<meta charset=\"utf-8\">&uuml;", "<meta charset=\"utf-8\">\xC3\xBC"},
      {"forced Windows-1252", {"--kodierung=cp1252"}, "\xC3\xA4", "\xC3\xA4"},
      {"dash for standard input", {"-s", "-"}, "&amp; &", "&amp; &amp;"},
      {"everything outside ASCII", {"-a"}, "\x84Gr\xFC\xDF" "e\x93 \x96 5 \x80 & <b>",
       "&bdquo;Gr&uuml;&szlig;e&ldquo; &ndash; 5 &euro; &amp; <b>"},
      {"everything, UTF-8 with its mark", {"--alle", "-m"}, "\xEF\xBB\xBF" "caf\xC3\xA9 <\xE2\x80\xAF>",
       "\xEF\xBB\xBF" "caf&eacute; &lt;&#8239;&gt;"},
      {"every reference back", {"-r", "-a", "-k", "utf-8"}, "&bdquo;x&ldquo; &#8364;&#x2013;&lt;",
       "\xE2\x80\x9Ex\xE2\x80\x9C \xE2\x82\xAC\xE2\x80\x93<"},
      {"back where Windows-1252 holds it", {"-r", "-a"}, "&euro; &#8239;", "\x80 &#8239;"},
  };
  for (const auto& fall : faelle) {
    const Ergebnis e = Aufruf(ordner.Pfad(), fall.argumente, fall.eingabe);
    EXPECT_EQ(e.code, 0) << fall.name;
    EXPECT_EQ(e.aus, fall.ausgabe) << fall.name;
    EXPECT_EQ(e.fehler, "") << fall.name;
  }
}

// A site moves to a server that announces UTF-8: its pages in
// Windows-1252 and in UTF-8 show the same once they are pure ASCII.
TEST(Befehl, AllCharactersOutsideAsciiBecomeReferencesAndComeBackInTheirEncoding) {
  Ordner ordner;
  const fs::path seiten = ordner / "seiten";
  const std::string alt = "\x84Zitat\x93 \x96 5 \x80 & caf\xE9\r\n";                // Windows-1252
  const std::string neu = "\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\xAF\xCE\xB1\n";  // UTF-8
  Anlegen(seiten / "alt.txt", alt);
  Anlegen(seiten / "neu.txt", neu);
  Anlegen(seiten / "ascii.txt", "schon &auml; fertig\n");

  Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "-a", "-s", "seiten"});
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.aus, "seiten/alt.txt\nseiten/neu.txt\n");
  e = Aufruf(ordner.Pfad(), {"-i", "-a", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, "");
  EXPECT_EQ(Inhalt(seiten / "alt.txt"), "&bdquo;Zitat&ldquo; &ndash; 5 &euro; &amp; caf&eacute;\r\n");
  EXPECT_EQ(Inhalt(seiten / "neu.txt"), "\xEF\xBB\xBF" "Gr&uuml;&szlig;e &#8239;&alpha;\n");
  EXPECT_EQ(Inhalt(seiten / "ascii.txt"), "schon &auml; fertig\n");
  e = Aufruf(ordner.Pfad(), {"-p", "-a", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.aus, "");

  // The way back: the mark tells UTF-8; a file that is pure ASCII now
  // needs its encoding named, or it becomes Windows-1252.
  e = Aufruf(ordner.Pfad(), {"-r", "-a", "-i", "seiten/alt.txt", "seiten/neu.txt"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(Inhalt(seiten / "alt.txt"), alt);
  EXPECT_EQ(Inhalt(seiten / "neu.txt"), neu);
  EXPECT_EQ(Inhalt(seiten / "ascii.txt"), "schon &auml; fertig\n");
}

TEST(Befehl, ALargeStandardInputIsConvertedWholeOnAllCores) {
  Ordner ordner;
  // Some megabytes, so that the pieces converted side by side cut through
  // references and characters.
  std::string text;
  for (int i = 0; i < 150000; ++i) text += "Gr\xFC\xDF" "e & K\xFCsse <b>\r\n";
  const std::string hin = umlautix::Umwandeln(text, umlautix::HinOhneKlammerFolge);
  const Ergebnis e = Aufruf(ordner.Pfad(), {}, text);
  EXPECT_EQ(e.code, 0);
  EXPECT_TRUE(e.aus == hin);
  const Ergebnis zurueck = Aufruf(ordner.Pfad(), {"-r"}, hin);
  EXPECT_EQ(zurueck.code, 0);
  EXPECT_TRUE(zurueck.aus == text);
}

TEST(Befehl, ATreeIsCheckedConvertedInPlaceAndLeftAloneWhereItMustBe) {
  Ordner ordner;
  const fs::path seiten = ordner / "seiten";
  const std::string kopf = "<meta charset=\"utf-8\">";
  Anlegen(seiten / "index.html", kopf + "<p>Gr\xC3\xBC\xC3\x9F" "e &amp; K\xC3\xBCsse</p>\n");  // UTF-8
  Anlegen(seiten / "alt.htm", "<p>Gr\xFC\xDF" "e</p>\r\n");                             // Windows-1252
  Anlegen(seiten / "notiz.TXT", "B\xE4r & Co\r\n");
  Anlegen(seiten / "fertig.txt", "schon &auml; fertig");
  Anlegen(seiten / "leer.txt", "");
  Anlegen(seiten / "bild.png", "\xE4");
  Anlegen(seiten / "unter" / "tief.txt", "\xEF\xBB\xBF\xC3\x96l\n");
  Anlegen(ordner / "draussen" / "x.txt", "\xE4");
  fs::create_directory_symlink("../draussen", seiten / "ordnerlink");
  fs::permissions(seiten / "notiz.TXT", fs::perms(0640));
  // Two more names of one file: converted once, not twice or by two
  // threads at a time.
  fs::create_symlink("notiz.TXT", seiten / "verweis.txt");
  fs::create_hard_link(seiten / "unter" / "tief.txt", seiten / "zweitname.txt");

  // What would change, in the order of the names.
  Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "seiten"});
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.aus,
            "seiten/alt.htm\nseiten/fertig.txt\nseiten/index.html\nseiten/notiz.TXT\nseiten/unter/tief.txt\n");
  e = Aufruf(ordner.Pfad(), {"-p", "-s", "seiten/"});
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.aus, "seiten/alt.htm\nseiten/index.html\nseiten/notiz.TXT\nseiten/unter/tief.txt\n");

  // -m would destroy the markup: the HTML files are left alone, the others
  // are converted.
  e = Aufruf(ordner.Pfad(), {"-m", "-i", "seiten"});
  EXPECT_EQ(e.code, 2);
  const std::string warnung =
      " ist ein HTML-Dokument. Durch die Umwandlung werden s\xC3\xA4mtlich Tags verloren gehen. "
      "Die Datei bleibt, wie sie ist; --html wandelt sie trotzdem um.\n";
  EXPECT_EQ(e.fehler, kProgramm + "seiten/alt.htm" + warnung + kProgramm + "seiten/index.html" + warnung);
  EXPECT_EQ(Inhalt(seiten / "alt.htm"), "<p>Gr\xFC\xDF" "e</p>\r\n");
  EXPECT_EQ(Inhalt(seiten / "index.html"), kopf + "<p>Gr\xC3\xBC\xC3\x9F" "e &amp; K\xC3\xBCsse</p>\n");
  EXPECT_EQ(Inhalt(seiten / "notiz.TXT"), "B&auml;r &amp; Co\r\n");
  EXPECT_EQ(fs::status(seiten / "notiz.TXT").permissions(), fs::perms(0640));
  EXPECT_EQ(Inhalt(seiten / "unter" / "tief.txt"), "\xEF\xBB\xBF&Ouml;l\n");
  EXPECT_EQ(Inhalt(seiten / "fertig.txt"), "schon &amp;auml; fertig");

  // The default list keeps tags; -s keeps what is converted already.
  e = Aufruf(ordner.Pfad(), {"-i", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, "");
  EXPECT_EQ(Inhalt(seiten / "index.html"), kopf + "<p>Gr&uuml;&szlig;e &amp; K&uuml;sse</p>\n");
  EXPECT_EQ(Inhalt(seiten / "alt.htm"), "<p>Gr&uuml;&szlig;e</p>\r\n");
  EXPECT_EQ(Inhalt(seiten / "notiz.TXT"), "B&auml;r &amp; Co\r\n");

  // The check before publishing finds nothing left.
  e = Aufruf(ordner.Pfad(), {"-p", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.aus, "");

  // Backwards on HTML when allowed. The pages are pure ASCII now: the one
  // that declares UTF-8 gets UTF-8 back, the other Windows-1252.
  e = Aufruf(ordner.Pfad(), {"-r", "--html", "-i", "seiten/index.html", "seiten/alt.htm"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(Inhalt(seiten / "alt.htm"), "<p>Gr\xFC\xDF" "e</p>\r\n");
  EXPECT_EQ(Inhalt(seiten / "index.html"), kopf + "<p>Gr\xC3\xBC\xC3\x9F" "e & K\xC3\xBCsse</p>\n");

  // Never touched: what is not a text file, and what lies behind a link.
  EXPECT_EQ(Inhalt(seiten / "bild.png"), "\xE4");
  EXPECT_EQ(Inhalt(ordner / "draussen" / "x.txt"), "\xE4");
  EXPECT_EQ(Namen(seiten), (std::vector<std::string>{"alt.htm", "bild.png", "fertig.txt", "index.html",
                                                     "leer.txt", "notiz.TXT", "ordnerlink", "unter",
                                                     "verweis.txt", "zweitname.txt"}));
  EXPECT_TRUE(fs::is_symlink(seiten / "verweis.txt"));
  EXPECT_TRUE(fs::equivalent(seiten / "unter" / "tief.txt", seiten / "zweitname.txt"));
}

TEST(Befehl, AFileThatCannotBeReadIsReportedAndTheOthersStillGoOut) {
  Ordner ordner;
  Anlegen(ordner / "a.txt", "\xE4");
  Anlegen(ordner / "b.txt", "\xDF");
  std::vector<std::string> argumente = {"a.txt", "fehlt.txt", "b.txt"};
  std::string meldungen = kProgramm + "Datei fehlt.txt kann nicht ge\xC3\xB6" "ffnet werden. " +
                          umlautix::Systemgrund(ENOENT) + ".\n";
  if (::geteuid() != 0) {  // root reads whatever the permissions say
    Anlegen(ordner / "gesperrt.txt", "\xE4");
    fs::permissions(ordner / "gesperrt.txt", fs::perms::none);
    argumente.push_back("gesperrt.txt");
    meldungen += kProgramm + "Datei gesperrt.txt kann nicht ge\xC3\xB6" "ffnet werden. " +
                 umlautix::Systemgrund(EACCES) + ".\n";
  }
  argumente.push_back("a.txt");
  const Ergebnis e = Aufruf(ordner.Pfad(), argumente);
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.aus, "&auml;&szlig;&auml;");
  EXPECT_EQ(e.fehler, meldungen);
}

// A small tmpfs of its own; mounting needs root.
class Platte {
 public:
  Platte(const fs::path& pfad, const char* optionen) : pfad_(pfad) {
    fs::create_directory(pfad);
    eingehaengt_ = ::mount("tmpfs", pfad.c_str(), "tmpfs", 0, optionen) == 0;
  }
  ~Platte() {
    if (eingehaengt_) ::umount2(pfad_.c_str(), MNT_DETACH);
  }
  bool Eingehaengt() const { return eingehaengt_; }
  bool NurLesen() { return ::mount(nullptr, pfad_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  fs::path pfad_;
  bool eingehaengt_ = false;
};

TEST(Befehl, ATargetThatCannotBeWrittenStaysWholeAndTheOthersAreConverted) {
  Ordner ordner;
  Anlegen(ordner / "gut.txt", "\xFC");
  Platte platte(ordner / "fest", "size=64k");
  Anlegen(ordner / "fest" / "alt.txt", "\xE4");
  // Root may write into any folder; a file system mounted read-only stops
  // it too.
  const bool gesperrt = platte.Eingehaengt() ? platte.NurLesen()
                                             : (fs::permissions(ordner / "fest", fs::perms(0555)), true);
  ASSERT_TRUE(gesperrt);
  const int fehlernummer = platte.Eingehaengt() ? EROFS : EACCES;

  const Ergebnis e = Aufruf(ordner.Pfad(), {"-i", "fest/alt.txt", "gut.txt"});
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.fehler, kProgramm + "Datei \"fest/alt.txt\" kann nicht erstellt werden. " +
                          umlautix::Systemgrund(fehlernummer) + ".\n");
  EXPECT_EQ(Inhalt(ordner / "fest" / "alt.txt"), "\xE4");
  EXPECT_EQ(Namen(ordner / "fest"), std::vector<std::string>{"alt.txt"});
  EXPECT_EQ(Inhalt(ordner / "gut.txt"), "&uuml;");
}

TEST(Befehl, AFullDiskLeavesTheFileWholeWithoutATemporaryFile) {
  Ordner ordner;
  Platte platte(ordner / "platte", "size=64k");
  if (!platte.Eingehaengt()) GTEST_SKIP() << "kann kein tmpfs einh\xC3\xA4ngen (nicht root?)";
  const std::string vorher(30000, '\xE4');
  Anlegen(ordner / "platte" / "voll.txt", vorher);
  const Ergebnis e = Aufruf(ordner.Pfad(), {"-i", "platte/voll.txt"});
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.fehler, kProgramm + "platte/voll.txt: Stream-Schreibfehler. " + umlautix::Systemgrund(ENOSPC) + ".\n");
  EXPECT_EQ(Inhalt(ordner / "platte" / "voll.txt"), vorher);
  EXPECT_EQ(Namen(ordner / "platte"), std::vector<std::string>{"voll.txt"});
}

TEST(Befehl, ALargeFileIsRewrittenInPlaceWhole) {
  Ordner ordner;
  // Larger than what is held in memory before the result goes to a file.
  std::string text;
  for (int i = 0; i < 400000; ++i) text += "Gr\xFC\xDF" "e & K\xFCsse <b>\r\n";
  Anlegen(ordner / "gross.txt", text);
  const Ergebnis e = Aufruf(ordner.Pfad(), {"-i", "gross.txt"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, "");
  EXPECT_TRUE(Inhalt(ordner / "gross.txt") == umlautix::Umwandeln(text, umlautix::HinOhneKlammerFolge));
  EXPECT_EQ(Namen(ordner.Pfad()), std::vector<std::string>{"gross.txt"});
}

}  // namespace
