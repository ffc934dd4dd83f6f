// The program as a user runs it: options, files, folders, standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Textdatei.h"
#include "Umwandlung.h"
#include "../core/testordner.h"
#include "../sanitizer.h"

namespace {

namespace fs = std::filesystem;
using umlautix::AlsNiemand;
using umlautix::Unveraenderlich;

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

// The lines of a text, sorted: a walk meets names in the file system's
// order, which is not the same everywhere.
std::vector<std::string> Zeilen(const std::string& text) {
  std::vector<std::string> zeilen;
  for (std::size_t von = 0; von < text.size();) {
    const std::size_t bis = std::min(text.find('\n', von), text.size());
    zeilen.push_back(text.substr(von, bis - von));
    von = bis + 1;
  }
  std::sort(zeilen.begin(), zeilen.end());
  return zeilen;
}

// The files a listing of paths names, each given as the first of `namen`
// that is the same file, sorted: which of a file's names a walk meets
// first is the file system's affair, that the file is named once is not.
std::vector<std::string> Dateien(const fs::path& ordner, const std::string& liste,
                                 const std::vector<std::string>& namen) {
  std::vector<std::string> dateien;
  for (const std::string& zeile : Zeilen(liste)) {
    const auto name = std::find_if(namen.begin(), namen.end(), [&](const std::string& n) {
      std::error_code egal;
      return fs::equivalent(ordner / zeile, ordner / n, egal);
    });
    dateien.push_back(name == namen.end() ? zeile : *name);
  }
  std::sort(dateien.begin(), dateien.end());
  return dateien;
}

struct Ergebnis {
  int code = -1;
  std::string aus;
  std::string fehler;
};

// Starts the program in `ordner` with standard input, output and error
// from and to the files named; no output file closes standard output.
// With alsNiemand it runs as nobody (65534), as setpriv would start it.
pid_t Starten(const fs::path& ordner, std::vector<std::string> argumente, const fs::path& ein,
              const fs::path& aus, const fs::path& fehler, bool alsNiemand = false) {
  argumente.insert(argumente.begin(), UMLAUTIX_UMWANDELN);
  std::vector<char*> argv;
  for (auto& a : argumente) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t kind = ::fork();
  if (kind == 0) {
    if (::chdir(ordner.c_str()) != 0) ::_exit(126);
    ::dup2(::open(ein.c_str(), O_RDONLY), 0);
    ::dup2(::open(fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    if (aus.empty())
      ::close(1);
    else
      ::dup2(::open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    if (alsNiemand && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                       ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return kind;
}

// Runs the program in `ordner` with `eingabe` on its standard input.
Ergebnis Aufruf(const fs::path& ordner, std::vector<std::string> argumente, const std::string& eingabe = "",
                bool alsNiemand = false) {
  const fs::path ein = ordner / ".ein", aus = ordner / ".aus", fehler = ordner / ".fehler";
  Anlegen(ein, eingabe);
  int status = 0;
  ::waitpid(Starten(ordner, std::move(argumente), ein, aus, fehler, alsNiemand), &status, 0);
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
const std::string kNichtVerfolgt = "ist eine symbolische Verkn\xC3\xBCpfung; sie wird nicht verfolgt und bleibt, wie sie ist.\n";
const std::string kKeineDatei = "ist keine gew\xC3\xB6hnliche Datei und bleibt, wie sie ist.\n";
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
      {"-i on standard input by its dash", {"-i", "-"},
       "-i braucht Dateien oder Ordner, nicht die Standardeingabe"},
      {"missing long value", {"--kodierung"}, "Option --kodierung braucht einen Wert"},
      {"value to a switch", {"--html=1"}, "Option --html nimmt keinen Wert an (\xC2\xBB--html=1\xC2\xAB)"},
      {"value to --version", {"--version=1"}, "Option --version nimmt keinen Wert an (\xC2\xBB--version=1\xC2\xAB)"},
      {"value to --help", {"--help=x"}, "Option --help nimmt keinen Wert an (\xC2\xBB--help=x\xC2\xAB)"},
      {"abbreviated switch with value", {"--mit=x"}, "Option --mit-klammern nimmt keinen Wert an (\xC2\xBB--mit=x\xC2\xAB)"},
      {"value after a file", {"a.txt", "--schonend=ja"}, "Option --schonend nimmt keinen Wert an (\xC2\xBB--schonend=ja\xC2\xAB)"},
      {"ambiguous", {"--h"}, "Option \xC2\xBB--h\xC2\xAB ist mehrdeutig: --html, --help"},
      {"unprintable short option", {"-\x01"}, "ung\xC3\xBCltige Option -- Byte 0x01"},
      {"page and plain text", {"--seite", "--als-text"}, "--seite und --als-text schlie\xC3\x9F" "en einander aus"},
      {"-0 without -p", {"-0", "a.txt"}, "-0 gilt nur mit -p"},
      {"-0 with -i", {"--null", "-i", "a.txt"}, "-0 gilt nur mit -p"},
  };
  for (const auto& fall : faelle) {
    const Ergebnis e = Aufruf(ordner.Pfad(), fall.argumente, "\xE4");
    EXPECT_EQ(e.code, 2) << fall.name;
    EXPECT_EQ(e.aus, "") << fall.name;
    EXPECT_EQ(e.fehler, kProgramm + fall.meldung + "\n" + kHinweis) << fall.name;
  }
  // Nothing was written anywhere, not even a file named "-".
  EXPECT_EQ(Namen(ordner.Pfad()), std::vector<std::string>{});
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
      {"encoding named in capitals", {"-r", "-k", "UTF-8"}, "&Auml;rger", "\xC3\x84rger"},
      {"Windows-1252 in capitals", {"--kodierung=CP1252"}, "\xC3\xA4", "\xC3\xA4"},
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
      {"a page", {"--seite", "-m"}, "<script>a && b</script><b>\xE4 &amp; \"</b>",
       "<script>a && b</script><b>&auml; &amp; &quot;</b>"},
      {"a page backwards", {"--seite", "-r"}, "<p title=\"&quot;&auml;\">&quot;&lt;",
       "<p title=\"&quot;\xE4\">\"&lt;"},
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
  // A page whose script cannot become ASCII, and one that can.
  const std::string seite = "<p title=\"\x84x\x93\">\x80 &amp; & <script>s=\"\xE4\"</script></p>";
  const std::string rein = "<p>\xE9</p>";
  Anlegen(seiten / "alt.txt", alt);
  Anlegen(seiten / "neu.txt", neu);
  Anlegen(seiten / "ascii.txt", "schon &auml; fertig\n");
  Anlegen(seiten / "seite.html", seite);
  Anlegen(seiten / "rein.htm", rein);
  const std::string hinweis =
      kProgramm + "Datei \"seiten/seite.html\" enth\xC3\xA4lt Zeichen au\xC3\x9F" "erhalb von ASCII, wo nichts "
      "umgewandelt wird (in Tags, Kommentaren, DOCTYPE, CDATA oder dem rohen Text von script, style, "
      "noscript, xmp, iframe, noembed, noframes oder plaintext); damit sie bei jedem Server richtig "
      "erscheinen, sollte die Seite ihre Kodierung angeben: <meta charset=\"windows-1252\">.\n";

  Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "-a", "-s", "seiten"});
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.aus, "seiten/alt.txt\nseiten/neu.txt\nseiten/rein.htm\nseiten/seite.html\n");
  e = Aufruf(ordner.Pfad(), {"-i", "-a", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, hinweis);
  EXPECT_EQ(Inhalt(seiten / "alt.txt"), "&bdquo;Zitat&ldquo; &ndash; 5 &euro; &amp; caf&eacute;\r\n");
  EXPECT_EQ(Inhalt(seiten / "neu.txt"), "\xEF\xBB\xBF" "Gr&uuml;&szlig;e &#8239;&alpha;\n");
  EXPECT_EQ(Inhalt(seiten / "ascii.txt"), "schon &auml; fertig\n");
  EXPECT_EQ(Inhalt(seiten / "seite.html"),
            "<p title=\"&bdquo;x&ldquo;\">&euro; &amp; &amp; <script>s=\"\xE4\"</script></p>");
  EXPECT_EQ(Inhalt(seiten / "rein.htm"), "<p>&eacute;</p>");
  // Nothing left to convert; the page with its script is named again.
  e = Aufruf(ordner.Pfad(), {"-p", "-a", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.aus, "");
  EXPECT_EQ(e.fehler, hinweis);

  // The way back: the mark tells UTF-8; a file that is pure ASCII now
  // needs its encoding named, or it becomes Windows-1252. On a page "&amp;"
  // stays, as "&" would change it.
  e = Aufruf(ordner.Pfad(), {"-r", "-a", "-i", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, "");
  EXPECT_EQ(Inhalt(seiten / "alt.txt"), alt);
  EXPECT_EQ(Inhalt(seiten / "neu.txt"), neu);
  EXPECT_EQ(Inhalt(seiten / "ascii.txt"), "schon \xE4 fertig\n");
  EXPECT_EQ(Inhalt(seiten / "seite.html"), "<p title=\"\x84x\x93\">\x80 &amp; &amp; <script>s=\"\xE4\"</script></p>");
  EXPECT_EQ(Inhalt(seiten / "rein.htm"), rein);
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
  const std::string include = "<!--#include virtual=\"/kopf.shtml?a=\xE4&b=2\" -->";
  Anlegen(seiten / "kopf.SHTML", include + "<p title=\"\xC4\">\"&\"</p>\n");
  Anlegen(seiten / "notiz.TXT", "B\xE4r & Co\r\n");
  Anlegen(seiten / "fertig.txt", "schon &auml; fertig");
  Anlegen(seiten / "leer.txt", "");
  Anlegen(seiten / "bild.png", "\xE4");
  Anlegen(seiten / "unter" / "tief.txt", "\xEF\xBB\xBF\xC3\x96l\n");
  Anlegen(ordner / "draussen" / "x.txt", "\xE4");
  fs::create_directory_symlink("../draussen", seiten / "ordnerlink");
  fs::permissions(seiten / "notiz.TXT", fs::perms(0640));
  // A second name of one file: converted once, not twice or by two threads
  // at a time. A link in a folder is not followed, and says so.
  fs::create_symlink("notiz.TXT", seiten / "verweis.txt");
  fs::create_hard_link(seiten / "unter" / "tief.txt", seiten / "zweitname.txt");
  const std::string links = kProgramm + "\"seiten/ordnerlink\" " + kNichtVerfolgt + kProgramm +
                            "\"seiten/verweis.txt\" " + kNichtVerfolgt;

  // What would change, each file once.
  const std::vector<std::string> zuAendern = {"seiten/alt.htm", "seiten/fertig.txt", "seiten/index.html",
                                              "seiten/kopf.SHTML", "seiten/notiz.TXT", "seiten/unter/tief.txt"};
  Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "seiten"});
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(Dateien(ordner.Pfad(), e.aus, zuAendern), zuAendern);
  e = Aufruf(ordner.Pfad(), {"-p", "-s", "seiten/"});
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(Dateien(ordner.Pfad(), e.aus, zuAendern),
            (std::vector<std::string>{"seiten/alt.htm", "seiten/index.html", "seiten/kopf.SHTML",
                                      "seiten/notiz.TXT", "seiten/unter/tief.txt"}));

  // As plain text, -m turns a page's markup into text as the editor does:
  // only when asked, and --html is the old name of that.
  for (const char* alsText : {"--als-text", "--html"}) {
    e = Aufruf(ordner.Pfad(), {"-m", alsText, "seiten/alt.htm"});
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.aus, "&lt;p&gt;Gr&uuml;&szlig;e&lt;/p&gt;\r\n") << alsText;
  }

  // On pages -m changes only text and attribute values, and " < > only in
  // text; the comment (a server-side include) stays byte for byte.
  e = Aufruf(ordner.Pfad(), {"-m", "-i", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, links);
  EXPECT_EQ(Inhalt(seiten / "alt.htm"), "<p>Gr&uuml;&szlig;e</p>\r\n");
  EXPECT_EQ(Inhalt(seiten / "index.html"), kopf + "<p>Gr&uuml;&szlig;e &amp; K&uuml;sse</p>\n");
  EXPECT_EQ(Inhalt(seiten / "kopf.SHTML"), include + "<p title=\"&Auml;\">&quot;&amp;&quot;</p>\n");
  EXPECT_EQ(Inhalt(seiten / "notiz.TXT"), "B&auml;r &amp; Co\r\n");
  EXPECT_EQ(fs::status(seiten / "notiz.TXT").permissions(), fs::perms(0640));
  EXPECT_EQ(Inhalt(seiten / "unter" / "tief.txt"), "\xEF\xBB\xBF&Ouml;l\n");
  EXPECT_EQ(Inhalt(seiten / "fertig.txt"), "schon &amp;auml; fertig");

  // The default list keeps tags; -s keeps what is converted already.
  e = Aufruf(ordner.Pfad(), {"-i", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, links);
  EXPECT_EQ(Inhalt(seiten / "index.html"), kopf + "<p>Gr&uuml;&szlig;e &amp; K&uuml;sse</p>\n");
  EXPECT_EQ(Inhalt(seiten / "alt.htm"), "<p>Gr&uuml;&szlig;e</p>\r\n");
  EXPECT_EQ(Inhalt(seiten / "notiz.TXT"), "B&auml;r &amp; Co\r\n");

  // The check before publishing finds nothing left.
  e = Aufruf(ordner.Pfad(), {"-p", "-s", "seiten"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.aus, "");

  // Backwards on pages. They are pure ASCII now: the one that declares
  // UTF-8 gets UTF-8 back, the other Windows-1252. &amp; stays, as a raw
  // "&" could begin a reference.
  e = Aufruf(ordner.Pfad(), {"-r", "-i", "seiten/index.html", "seiten/alt.htm"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(Inhalt(seiten / "alt.htm"), "<p>Gr\xFC\xDF" "e</p>\r\n");
  EXPECT_EQ(Inhalt(seiten / "index.html"), kopf + "<p>Gr\xC3\xBC\xC3\x9F" "e &amp; K\xC3\xBCsse</p>\n");

  // Never touched: what is not a text file, and what lies behind a link.
  EXPECT_EQ(Inhalt(seiten / "bild.png"), "\xE4");
  EXPECT_EQ(Inhalt(ordner / "draussen" / "x.txt"), "\xE4");
  EXPECT_EQ(Namen(seiten), (std::vector<std::string>{"alt.htm", "bild.png", "fertig.txt", "index.html",
                                                     "kopf.SHTML", "leer.txt", "notiz.TXT", "ordnerlink",
                                                     "unter", "verweis.txt", "zweitname.txt"}));
  EXPECT_TRUE(fs::is_symlink(seiten / "verweis.txt"));
  EXPECT_TRUE(fs::equivalent(seiten / "unter" / "tief.txt", seiten / "zweitname.txt"));
}

TEST(Befehl, AFileThatCannotBeReadIsReportedAndTheOthersStillGoOut) {
  Ordner ordner;
  Anlegen(ordner / "a.txt", "\xE4");
  Anlegen(ordner / "b.txt", "\xDF");
  std::vector<std::string> argumente = {"a.txt", "fehlt.txt", "b.txt", ""};
  std::string meldungen = kProgramm + "Datei \"fehlt.txt\" kann nicht ge\xC3\xB6" "ffnet werden. " +
                          umlautix::Systemgrund(ENOENT) + ".\n" + kProgramm +
                          "Datei \"\" kann nicht ge\xC3\xB6" "ffnet werden. " + umlautix::Systemgrund(ENOENT) + ".\n";
  if (::geteuid() != 0) {  // root reads whatever the permissions say
    Anlegen(ordner / "gesperrt.txt", "\xE4");
    fs::permissions(ordner / "gesperrt.txt", fs::perms::none);
    argumente.push_back("gesperrt.txt");
    meldungen += kProgramm + "Datei \"gesperrt.txt\" kann nicht ge\xC3\xB6" "ffnet werden. " +
                 umlautix::Systemgrund(EACCES) + ".\n";
  }
  argumente.push_back("a.txt");
  const Ergebnis e = Aufruf(ordner.Pfad(), argumente);
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.aus, "&auml;&szlig;&auml;");
  EXPECT_EQ(e.fehler, meldungen);
}

TEST(Befehl, AFileWithNothingToConvertKeepsItsInodeAndTime) {
  // Otherwise every tool that syncs a site would upload all of it again.
  Ordner ordner;
  const timespec frueher[2] = {{1000000000, 0}, {1000000000, 0}};
  const struct {
    const char* name;
    std::vector<std::string> argumente;
    std::string inhalt;
  } faelle[] = {
      {"references that -s keeps", {"-i", "-s"}, "schon &auml; &amp; &#228; fertig\r\n"},
      {"pure ASCII", {"-i"}, "nichts umzuwandeln\r\n"},
      {"empty", {"-i", "-s"}, ""},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const fs::path fertig = ordner / "fertig.txt";
    Anlegen(fertig, fall.inhalt);
    Anlegen(ordner / "neu.txt", "\xE4");
    ASSERT_EQ(::utimensat(AT_FDCWD, fertig.c_str(), frueher, 0), 0);
    struct stat vorher {};
    ASSERT_EQ(::stat(fertig.c_str(), &vorher), 0);

    std::vector<std::string> argumente = fall.argumente;
    argumente.insert(argumente.end(), {"fertig.txt", "neu.txt"});
    const Ergebnis e = Aufruf(ordner.Pfad(), argumente);

    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.fehler, "");
    EXPECT_EQ(Inhalt(ordner / "neu.txt"), "&auml;");  // the run did rewrite what needed it
    struct stat nachher {};
    ASSERT_EQ(::stat(fertig.c_str(), &nachher), 0);
    EXPECT_EQ(nachher.st_ino, vorher.st_ino);
    EXPECT_EQ(nachher.st_mtim.tv_sec, frueher[1].tv_sec);
    EXPECT_EQ(nachher.st_mtim.tv_nsec, frueher[1].tv_nsec);
    EXPECT_EQ(Inhalt(fertig), fall.inhalt);
  }
}

TEST(Befehl, AnEncodingTheListsCannotApplyToFailsInEveryMode) {
  // "-p ... && rsync" must not publish such a file as clean.
  Ordner ordner;
  const std::string utf16("\xFF\xFE" "B\0\xE4\0r\0", 8);
  Anlegen(ordner / "utf16.txt", utf16);
  for (std::vector<std::string> argumente : {std::vector<std::string>{"-p", "-s"}, {"-i"}, {}}) {
    const std::string wie = argumente.empty() ? "to standard output" : argumente.front();
    argumente.push_back("utf16.txt");
    const Ergebnis e = Aufruf(ordner.Pfad(), argumente);
    EXPECT_EQ(e.code, 2) << wie;
    EXPECT_EQ(e.aus, "") << wie;
    EXPECT_NE(e.fehler.find("utf16.txt"), std::string::npos) << wie << ": " << e.fehler;
    EXPECT_EQ(Inhalt(ordner / "utf16.txt"), utf16) << wie;
  }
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
  // it too. Anyone else may still write a writable file in a folder they
  // cannot write, so there the file is read-only as well.
  const auto sperren = [&] {
    fs::permissions(ordner / "fest" / "alt.txt", fs::perms(0444));
    fs::permissions(ordner / "fest", fs::perms(0555));
    return true;
  };
  const bool gesperrt = platte.Eingehaengt() ? platte.NurLesen() : sperren();
  ASSERT_TRUE(gesperrt);
  const int fehlernummer = platte.Eingehaengt() ? EROFS : EACCES;

  const Ergebnis e = Aufruf(ordner.Pfad(), {"-i", "fest/alt.txt", "gut.txt"});
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.fehler, kProgramm + "Datei \"fest/alt.txt\" kann nicht geschrieben werden. " +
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
  EXPECT_EQ(e.fehler, kProgramm + "Datei \"platte/voll.txt\": Stream-Schreibfehler. " + umlautix::Systemgrund(ENOSPC) + ".\n");
  EXPECT_EQ(Inhalt(ordner / "platte" / "voll.txt"), vorher);
  EXPECT_EQ(Namen(ordner / "platte"), std::vector<std::string>{"voll.txt"});
}

TEST(Befehl, ALargeFileIsRewrittenInPlaceWhole) {
  Ordner ordner;
  // A result well beyond the 16 MiB held in memory before it goes to a
  // file, so that the part held first has to move there too.
  std::string text;
  for (int i = 0; i < 700000; ++i) text += "Gr\xFC\xDF" "e & K\xFCsse <b>\r\n";
  const std::string erwartet = umlautix::Umwandeln(text, umlautix::HinOhneKlammerFolge);
  ASSERT_GT(erwartet.size(), std::size_t{24} << 20);
  Anlegen(ordner / "gross.txt", text);
  const Ergebnis e = Aufruf(ordner.Pfad(), {"-i", "gross.txt"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, "");
  const std::string nachher = Inhalt(ordner / "gross.txt");
  EXPECT_EQ(nachher.size(), erwartet.size());
  EXPECT_TRUE(nachher == erwartet);
  EXPECT_EQ(Namen(ordner.Pfad()), std::vector<std::string>{"gross.txt"});
}

std::string Gross(std::size_t zeilen) {
  std::string text;
  text.reserve(zeilen * 19);
  for (std::size_t i = 0; i < zeilen; ++i) text += "Gr\xFC\xDF" "e & K\xFCsse <b>\r\n";
  return text;
}

TEST(Befehl, HelpAndVersionThatCannotBeWrittenSaySo) {
  Ordner ordner;
  Anlegen(ordner / ".ein", "");
  const struct {
    const char* name;
    const char* option;
    fs::path ausgabe;
    int fehlernummer;
  } faelle[] = {
      {"help to a full disk", "--help", "/dev/full", ENOSPC},
      {"version to a full disk", "--version", "/dev/full", ENOSPC},
      {"help to a closed output", "--help", "", EBADF},
  };
  for (const auto& fall : faelle) {
    int status = 0;
    ::waitpid(Starten(ordner.Pfad(), {fall.option}, ordner / ".ein", fall.ausgabe, ordner / ".fehler"), &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << fall.name;
    EXPECT_EQ(Inhalt(ordner / ".fehler"), kProgramm + "Standardausgabe: Stream-Schreibfehler. " +
                                              umlautix::Systemgrund(fall.fehlernummer) + ".\n")
        << fall.name;
  }
}

TEST(Befehl, NullEndsEveryNameThatCheckingFindsSoThatANewlineInANameIsNoBreak) {
  Ordner ordner;
  Anlegen(ordner / "seiten" / "zwei\nzeilen.txt", "\xE4");
  Anlegen(ordner / "seiten" / "fertig.txt", "&auml;");
  Anlegen(ordner / "seiten" / "z.txt", "\xDF");
  for (const char* option : {"-0", "--null"}) {
    const Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "-s", option, "seiten"});
    EXPECT_EQ(e.code, 1) << option;
    EXPECT_EQ(e.aus, std::string("seiten/z.txt\0seiten/zwei\nzeilen.txt\0", 36)) << option;
  }
}

TEST(Befehl, UnicodeOfTwoOrFourBytesIsRefusedWhateverTheEncodingGiven) {
  Ordner ordner;
  const std::string utf16 = std::string("\xFF\xFE" "B\0\xE4\0r\0", 8);
  const std::string utf32 = std::string("\0\0\xFE\xFF\0\0\0\xE4", 8);
  Anlegen(ordner / "utf16.txt", utf16);
  Anlegen(ordner / "utf32.txt", utf32);
  for (const char* kodierung : {"cp1252", "utf-8", "auto"}) {
    const Ergebnis e = Aufruf(ordner.Pfad(), {"-i", "-k", kodierung, "utf16.txt", "utf32.txt"});
    EXPECT_EQ(e.code, 2) << kodierung;
    EXPECT_EQ(e.fehler, kProgramm + "Datei \"utf16.txt\": UTF-16 und UTF-32 werden nicht unterst\xC3\xBCtzt.\n" +
                            kProgramm + "Datei \"utf32.txt\": UTF-16 und UTF-32 werden nicht unterst\xC3\xBCtzt.\n")
        << kodierung;
    EXPECT_EQ(Inhalt(ordner / "utf16.txt"), utf16) << kodierung;
    EXPECT_EQ(Inhalt(ordner / "utf32.txt"), utf32) << kodierung;
    const Ergebnis strom = Aufruf(ordner.Pfad(), {"-k", kodierung}, utf16);
    EXPECT_EQ(strom.code, 2) << kodierung;
    EXPECT_EQ(strom.aus, "") << kodierung;
  }
}

TEST(Befehl, DevicesAreRefusedAndANamedPipeIsReadAsTheEditorReadsIt) {
  Ordner ordner;
  ASSERT_EQ(::mkfifo((ordner / "rohr.txt").c_str(), 0644), 0);
  const std::string geraet = "Datei \"/dev/zero\" kann nicht ge\xC3\xB6" "ffnet werden. Sie ist ein Ger\xC3\xA4t und keine Textdatei.\n";
  for (const std::vector<std::string>& argumente :
       {std::vector<std::string>{"-p", "/dev/zero"}, {"/dev/zero"}, {"-i", "/dev/zero"}}) {
    const Ergebnis e = Aufruf(ordner.Pfad(), argumente);
    EXPECT_EQ(e.code, 2) << argumente[0];
    EXPECT_EQ(e.fehler, kProgramm + geraet) << argumente[0];
  }

  // Without a writer a pipe is empty; -i cannot put a file in its place.
  Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "rohr.txt"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, "");
  e = Aufruf(ordner.Pfad(), {"-i", "rohr.txt"});
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.fehler, kProgramm + "Datei \"rohr.txt\" kann nicht an Ort und Stelle umgeschrieben werden. "
                                  "Sie ist keine gew\xC3\xB6hnliche Datei.\n");

  // A writer that sends more than the encoding is judged by and then
  // nothing more: the data must keep coming, as in the editor (2 s), or the
  // pipe fails instead of hanging, and what came before is not written.
  // The writer is there before the program starts, else it might find a
  // pipe without one, which is empty.
  const int schreiber = ::open((ordner / "rohr.txt").c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  ASSERT_GE(schreiber, 0);
  ASSERT_EQ(::write(schreiber, "\xE4", 1), 1);
  std::thread senden([schreiber] {
    // Waits for room in the pipe without blocking, so that a program that
    // ended early cannot hold the test.
    const std::string viel(std::size_t{9} << 20, 'a');
    for (std::size_t gesendet = 0; gesendet < viel.size();) {
      pollfd frei{schreiber, POLLOUT, 0};
      if (::poll(&frei, 1, 30000) != 1) return;
      const ssize_t n = ::write(schreiber, viel.data() + gesendet, viel.size() - gesendet);
      if (n > 0) gesendet += static_cast<std::size_t>(n);
    }
  });
  const auto anfang = std::chrono::steady_clock::now();
  e = Aufruf(ordner.Pfad(), {"rohr.txt"});
  const auto dauer = std::chrono::steady_clock::now() - anfang;
  senden.join();
  ::close(schreiber);
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.aus.size(), 0u);
  EXPECT_EQ(e.fehler, kProgramm + "Datei \"rohr.txt\" kann nicht ge\xC3\xB6" "ffnet werden. "
                                  "Ihre Daten kommen nicht in angemessener Zeit.\n");
  EXPECT_LT(dauer, std::chrono::seconds(20));
}

// Nested folders far deeper than a path may be long: the file at the
// bottom is found, checked and converted.
TEST(Befehl, AFileBelowFarMoreFoldersThanAPathMayHoldIsReached) {
  Ordner ordner;
  const std::string name = "verzeichnis";
  int fd = ::open(ordner.Pfad().c_str(), O_RDONLY | O_DIRECTORY);
  std::string pfad = "baum";
  ASSERT_EQ(::mkdirat(fd, "baum", 0755), 0);
  int unter = ::openat(fd, "baum", O_RDONLY | O_DIRECTORY);
  ::close(fd);
  fd = unter;
  for (int tiefe = 0; tiefe < 500; ++tiefe) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    unter = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(fd = unter, 0);
    pfad += "/" + name;
  }
  const int datei = ::openat(fd, "tief.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(datei, "B\xE4r", 3), 3);
  ::close(datei);
  pfad += "/tief.txt";
  ASSERT_GT(pfad.size(), static_cast<std::size_t>(PATH_MAX));

  Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "-s", "baum"});
  EXPECT_EQ(e.code, 1);
  EXPECT_TRUE(e.aus == pfad + "\n");
  EXPECT_EQ(e.fehler, "");
  e = Aufruf(ordner.Pfad(), {"-i", "baum"});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.fehler, "");
  char inhalt[32] = {};
  const int lesen = ::openat(fd, "tief.txt", O_RDONLY);
  EXPECT_EQ(::read(lesen, inhalt, sizeof inhalt), 8);
  ::close(lesen);
  EXPECT_STREQ(inhalt, "B&auml;r");
  e = Aufruf(ordner.Pfad(), {"-p", "-s", "baum"});
  EXPECT_EQ(e.code, 0);

  // The folders are taken down from the bottom, as they cannot be named.
  ::unlinkat(fd, "tief.txt", 0);
  for (int tiefe = 0; tiefe < 500; ++tiefe) {
    const int oben = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = oben;
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
  ::close(fd);
}

bool Dose(const fs::path& pfad) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un adresse {};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, pfad.c_str(), sizeof adresse.sun_path - 1);
  const bool gut = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
  if (fd >= 0) ::close(fd);
  return gut;
}

// What a user who may write a folder can plant in it while root converts
// the folder: nothing of it is followed or read, each is named, and no
// file outside the folder changes.
TEST(Befehl, WhatAUserPlantsInAWalkedFolderIsNamedAndLeadsNowhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
  Ordner ordner;
  fs::permissions(ordner.Pfad(), fs::perms(0755));
  if (!AlsNiemand([&] { return ::access(ordner.Pfad().c_str(), X_OK) == 0; }))
    GTEST_SKIP() << "nobody cannot reach the temporary folder " << ordner.Pfad();
  const std::string geheim = "root: && \xE4 <b>\n";
  Anlegen(ordner / "draussen" / "crontab.txt", geheim);
  Anlegen(ordner / "draussen" / "tief" / "datei.txt", geheim);
  const fs::path site = ordner / "site";
  Anlegen(site / "echt.txt", "\xFC");
  ASSERT_EQ(::chown(site.c_str(), 65534, 65534), 0);
  const fs::path draussen = ordner / "draussen";
  const struct {
    const char* name;
    std::function<bool()> pflanzen;
  } faelle[] = {
      {"link to a file outside", [&] { return ::symlink((draussen / "crontab.txt").c_str(), (site / "x.txt").c_str()) == 0; }},
      {"link to a folder outside", [&] { return ::symlink((draussen / "tief").c_str(), (site / "y").c_str()) == 0; }},
      {"dangling link", [&] { return ::symlink("nirgends", (site / "z.txt").c_str()) == 0; }},
      {"link to itself", [&] { return ::symlink("schleife.html", (site / "schleife.html").c_str()) == 0; }},
      {"named pipe", [&] { return ::mkfifo((site / "rohr.txt").c_str(), 0666) == 0; }},
      {"socket", [&] { return Dose(site / "dose.htm"); }},
  };
  for (const auto& fall : faelle) ASSERT_TRUE(AlsNiemand(fall.pflanzen)) << fall.name;
  // A device takes root to make; it is what /dev/null is.
  ASSERT_EQ(::mknod((site / "geraet.txt").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  const std::vector<std::string> erwartet = {
      kProgramm + "\"site/dose.htm\" " + kKeineDatei, kProgramm + "\"site/geraet.txt\" " + kKeineDatei,
      kProgramm + "\"site/rohr.txt\" " + kKeineDatei, kProgramm + "\"site/schleife.html\" " + kNichtVerfolgt,
      kProgramm + "\"site/x.txt\" " + kNichtVerfolgt, kProgramm + "\"site/y\" " + kNichtVerfolgt,
      kProgramm + "\"site/z.txt\" " + kNichtVerfolgt};
  const auto zeilen = [](const std::string& text) {
    std::vector<std::string> z = Zeilen(text);
    for (auto& zeile : z) zeile += "\n";
    return z;
  };
  const struct {
    std::vector<std::string> argumente;
    int code;
    std::string aus;
  } laeufe[] = {
      {{"-p", "site"}, 1, "site/echt.txt\n"},
      {{"site"}, 0, "&uuml;"},
      {{"-i", "site"}, 0, ""},
      {{"-r", "-i", "site"}, 0, ""},
  };
  for (const auto& lauf : laeufe) {
    SCOPED_TRACE(lauf.argumente[0]);
    const Ergebnis e = Aufruf(ordner.Pfad(), lauf.argumente);
    EXPECT_EQ(e.code, lauf.code);
    EXPECT_EQ(e.aus, lauf.aus);
    // The notes stand alone: the exit code is what the files make it.
    EXPECT_EQ(zeilen(e.fehler), erwartet);
    EXPECT_EQ(Inhalt(draussen / "crontab.txt"), geheim);
    EXPECT_EQ(Inhalt(draussen / "tief" / "datei.txt"), geheim);
  }
  EXPECT_EQ(Inhalt(site / "echt.txt"), "\xFC");
  EXPECT_EQ(Namen(draussen), (std::vector<std::string>{"crontab.txt", "tief"}));
}

// A block device named on the command line is refused like a character
// device: a loop device over a small file, where the set-up can make one.
TEST(Befehl, ABlockDeviceNamedIsRefused) {
  Ordner ordner;
  Anlegen(ordner / "platte.img", std::string(1 << 20, '\xE4'));
  const std::string befehl = "losetup --find --show " + (ordner / "platte.img").string() + " 2>/dev/null";
  FILE* aus = ::popen(befehl.c_str(), "r");
  char zeile[256] = {};
  const bool gelesen = aus != nullptr && std::fgets(zeile, sizeof zeile, aus) != nullptr;
  if (aus != nullptr) ::pclose(aus);
  std::string geraet = gelesen ? std::string(zeile) : std::string();
  if (!geraet.empty() && geraet.back() == '\n') geraet.pop_back();
  struct stat st {};
  if (geraet.empty() || ::stat(geraet.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
    GTEST_SKIP() << "no loop device here (losetup needs root and the loop driver)";
  for (const std::vector<std::string>& argumente :
       {std::vector<std::string>{"-p", geraet}, {geraet}, {"-i", geraet}}) {
    const Ergebnis e = Aufruf(ordner.Pfad(), argumente);
    EXPECT_EQ(e.code, 2) << argumente[0];
    EXPECT_EQ(e.aus, "") << argumente[0];
    EXPECT_EQ(e.fehler, kProgramm + "Datei \"" + geraet + "\" kann nicht ge\xC3\xB6" "ffnet werden. Sie ist ein Ger\xC3\xA4t und keine Textdatei.\n")
        << argumente[0];
  }
  EXPECT_EQ(std::system(("losetup -d " + geraet).c_str()), 0);
  EXPECT_EQ(Inhalt(ordner / "platte.img"), std::string(1 << 20, '\xE4'));
}

// Opens `pfad` below the folder open as `ordner` folder by folder, making
// each folder on the way with `anlegen`: a path as long as the system
// allows cannot be handed to it whole.
int OeffnenUnter(int ordner, const std::string& pfad, int flags, bool anlegen) {
  int fd = ::dup(ordner);
  std::size_t anfang = 0;
  for (std::size_t ende; (ende = pfad.find('/', anfang)) != std::string::npos; anfang = ende + 1) {
    const std::string name = pfad.substr(anfang, ende - anfang);
    if (anlegen) ::mkdirat(fd, name.c_str(), 0755);
    const int unter = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    if ((fd = unter) < 0) return -1;
  }
  const int datei = ::openat(fd, pfad.substr(anfang).c_str(), flags, 0644);
  ::close(fd);
  return datei;
}

// A relative path named on the command line just below, at and just beyond
// the system's limit is reached like a short one.
TEST(Befehl, ARelativePathAtTheLimitOfItsLengthIsReached) {
  for (const std::size_t laenge : {std::size_t{PATH_MAX} - 1, std::size_t{PATH_MAX}, std::size_t{PATH_MAX} + 1}) {
    SCOPED_TRACE(laenge);
    Ordner ordner;
    // Folders of 200 characters, then a file name that makes up the rest.
    std::string pfad;
    while (laenge - pfad.size() > 250) pfad += std::string(200, 'o') + "/";
    pfad += std::string(laenge - pfad.size() - 4, 'd') + ".txt";
    ASSERT_EQ(pfad.size(), laenge);
    const int wurzel = ::open(ordner.Pfad().c_str(), O_RDONLY | O_DIRECTORY);
    int fd = OeffnenUnter(wurzel, pfad, O_WRONLY | O_CREAT, true);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\xE4", 1), 1);
    ::close(fd);
    Ergebnis e = Aufruf(ordner.Pfad(), {pfad});
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.aus, "&auml;");
    EXPECT_TRUE(e.fehler.empty()) << e.fehler.substr(0, 200);
    e = Aufruf(ordner.Pfad(), {"-i", pfad});
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(e.fehler.empty()) << e.fehler.substr(0, 200);
    char inhalt[16] = {};
    fd = OeffnenUnter(wurzel, pfad, O_RDONLY, false);
    EXPECT_EQ(::read(fd, inhalt, sizeof inhalt - 1), 6);
    EXPECT_STREQ(inhalt, "&auml;");
    ::close(fd);
    ::close(wurzel);
  }
}

// A folder that cannot be opened is an error, never skipped: the walk
// goes on, and the run ends with 2. Root opens every folder, so an
// ordinary user runs it.
TEST(Befehl, AFolderThatCannotBeOpenedIsAnErrorForAnOrdinaryUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start the program as nobody";
  Ordner ordner;
  fs::permissions(ordner.Pfad(), fs::perms(0777));
  if (!AlsNiemand([&] { return ::access(ordner.Pfad().c_str(), X_OK) == 0; }))
    GTEST_SKIP() << "nobody cannot reach the temporary folder " << ordner.Pfad();
  Anlegen(ordner / "site" / "a.txt", "\xE4");
  Anlegen(ordner / "site" / "zu" / "b.txt", "\xE4");
  Anlegen(ordner / "gesperrt" / "c.txt", "\xE4");
  for (const auto& e : fs::recursive_directory_iterator(ordner.Pfad()))
    ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(ordner.Pfad().c_str(), 65534, 65534), 0);
  fs::permissions(ordner / "site" / "zu", fs::perms::none);
  fs::permissions(ordner / "gesperrt", fs::perms::owner_exec);  // searchable, not readable
  const std::string meldungen = kProgramm + "Ordner \"gesperrt\" kann nicht ge\xC3\xB6" "ffnet werden. " +
                                umlautix::Systemgrund(EACCES) + ".\n" + kProgramm +
                                "Ordner \"site/zu\" kann nicht ge\xC3\xB6" "ffnet werden. " +
                                umlautix::Systemgrund(EACCES) + ".\n";
  Ergebnis e = Aufruf(ordner.Pfad(), {"-p", "gesperrt", "site"}, "", true);
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.aus, "site/a.txt\n");
  EXPECT_EQ(e.fehler, meldungen);
  e = Aufruf(ordner.Pfad(), {"-i", "gesperrt", "site"}, "", true);
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.fehler, meldungen);
  EXPECT_EQ(Inhalt(ordner / "site" / "a.txt"), "&auml;");
}

TEST(Befehl, AFileThatMayNotBeChangedSaysWhatFailedAndWhy) {
  Ordner ordner;
  Anlegen(ordner / "fest.txt", "\xE4");
  std::string erwartet;
  if (::geteuid() == 0) {
    if (!Unveraenderlich(ordner / "fest.txt", true)) GTEST_SKIP() << "no immutable flag here";
    erwartet = "Datei \"fest.txt\" kann nicht ge\xC3\xA4ndert werden. " + umlautix::Systemgrund(EPERM) + ".\n";
  } else {
    fs::permissions(ordner / "fest.txt", fs::perms(0444));
    erwartet = "Datei \"fest.txt\" kann nicht geschrieben werden. " + umlautix::Systemgrund(EACCES) + ".\n";
  }
  const Ergebnis e = Aufruf(ordner.Pfad(), {"-i", "fest.txt"});
  Unveraenderlich(ordner / "fest.txt", false);
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(e.fehler, kProgramm + erwartet);
  EXPECT_EQ(Inhalt(ordner / "fest.txt"), "\xE4");
}

// A result larger than what is held in memory goes through the same safe
// save as a small one: in a folder where no new file may be made, the file
// is written through its name. The result never lies in memory whole.
TEST(Befehl, ALargeFileInAFolderThatMayNotBeWrittenIsRewrittenLikeASmallOne) {
  Ordner ordner;
  // 57 MB, 102 MB converted; not held here while the program runs, whose
  // peak memory includes what it was forked from.
  Anlegen(ordner / "fest" / "gross.txt", Gross(3000000));
  Anlegen(ordner / "fest" / "klein.txt", "\xE4");
  const bool root = ::geteuid() == 0;
  if (root && !Unveraenderlich(ordner / "fest", true)) GTEST_SKIP() << "no immutable flag here";
  if (!root) fs::permissions(ordner / "fest", fs::perms(0555));
  ASSERT_LT(::open((ordner / "fest" / "neu").c_str(), O_WRONLY | O_CREAT, 0644), 0)
      << "the folder still takes new files";

  const fs::path ein = ordner / ".ein", aus = ordner / ".aus", fehler = ordner / ".fehler";
  Anlegen(ein, "");
  int status = 0;
  rusage verbrauch {};
  ::wait4(Starten(ordner.Pfad(), {"-i", "fest/gross.txt", "fest/klein.txt"}, ein, aus, fehler), &status, 0, &verbrauch);
  Unveraenderlich(ordner / "fest", false);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Inhalt(fehler), "");
  EXPECT_EQ(Inhalt(ordner / "fest" / "klein.txt"), "&auml;");
  EXPECT_TRUE(Inhalt(ordner / "fest" / "gross.txt") ==
              umlautix::Umwandeln(Gross(3000000), umlautix::HinOhneKlammerFolge));
#ifndef UMLAUTIX_UNTER_SANITIZER
  // ru_maxrss is in KiB; the converted file alone is 102 MB.
  EXPECT_LT(verbrauch.ru_maxrss, 64 * 1024) << "the result was held or mapped whole";
#endif
}

// Real signals at several moments of a save: whenever it ends, the folder
// holds the file alone, with its old text or its new one.
TEST(Befehl, AnInterruptedRewriteLeavesNothingBehind) {
  Ordner ordner;
  const std::string alt = Gross(1500000);
  const std::string neu = umlautix::Umwandeln(alt, umlautix::HinOhneKlammerFolge);
  Anlegen(ordner / ".ein", "");
  const struct {
    int signal;
    int millisekunden;
  } faelle[] = {{SIGINT, 20}, {SIGTERM, 60}, {SIGHUP, 120}, {SIGPIPE, 200}, {SIGTERM, 300}, {SIGINT, 450}};
  for (const auto& fall : faelle) {
    SCOPED_TRACE(std::string(strsignal(fall.signal)) + " after " + std::to_string(fall.millisekunden) + " ms");
    fs::create_directories(ordner / "seiten");
    Anlegen(ordner / "seiten" / "gross.txt", alt);
    const pid_t kind = Starten(ordner.Pfad(), {"-i", "seiten/gross.txt"}, ordner / ".ein", ordner / ".aus",
                               ordner / ".fehler");
    ::usleep(static_cast<useconds_t>(fall.millisekunden) * 1000);
    ::kill(kind, fall.signal);
    int status = 0;
    ::waitpid(kind, &status, 0);
    // Done before the signal came, or ended by it.
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                (WIFSIGNALED(status) && WTERMSIG(status) == fall.signal));
    EXPECT_EQ(Namen(ordner / "seiten"), std::vector<std::string>{"gross.txt"});
    const std::string jetzt = Inhalt(ordner / "seiten" / "gross.txt");
    EXPECT_TRUE(jetzt == alt || jetzt == neu);
    fs::remove_all(ordner / "seiten");
  }
}

}  // namespace
