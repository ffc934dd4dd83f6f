/*
 * Table-driven tests for two helpers: IstHtmlDokument decides from a path's ending whether it
 * names an HTML document, and Warnmeldung builds the warning shown before converting one. Each
 * row's label becomes the test's name suffix and is what PrintTo shows on failure. The rows fix
 * that only ".htm" or ".html" at the very end counts, in any letter case, whatever drive, folders
 * or umlauts come before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Html.h"

namespace umlautix {
namespace {

struct Namensfall {
  // Row label; it must stay unique and made of letters only, as it becomes the test name.
  const char* zeile;
  const char* name;
  bool html;
};

void PrintTo(const Namensfall& f, std::ostream* os) { *os << f.zeile; }

const Namensfall kNamen[] = {
    {"Leer", "", false},
    {"NurHtm", ".htm", true},
    {"NurHtml", ".html", true},
    {"HtmOhnePunkt", "htm", false},
    {"TmlOhnePunkt", "tml", false},
    {"LaufwerkGross", "C:\\Web\\INDEX.HTM", true},
    {"LaufwerkGemischt", "C:\\Web\\seite.Html", true},
    {"PfadGemischt", "/home/anna/seite.Html", true},
    {"PfadWechselnd", "/home/anna/seite.hTmL", true},
    {"HtmlDannTxt", "seite.html.txt", false},
    {"LaufwerkHtmlDannTxt", "C:\\Web\\seite.html.txt", false},
    {"Shtml", "seite.shtml", false},
    {"Htmx", "seite.htmx", false},
    {"PunktDahinter", "seite.htm.", false},
    {"LeerzeichenDahinter", "seite.html ", false},
    {"Ht", "seite.ht", false},
    {"UnterstrichStattPunkt", "seite_htm", false},
    {"HtmlAlsOrdner", "/web/seite.html/text.txt", false},
    {"Umlaute", "/home/jörg/Übersicht.HTM", true},
    {"UmlautDahinter", "/home/jörg/Übersicht.HTMÄ", false},
};

class IstHtmlDokument : public ::testing::TestWithParam<Namensfall> {};

TEST_P(IstHtmlDokument, OnlyAnHtmOrHtmlEndingInAnyCaseCounts) {
  // The qualified name is needed because the fixture class of the same name would hide the
  // function here.
  EXPECT_EQ(umlautix::IstHtmlDokument(GetParam().name), GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(Html, IstHtmlDokument, ::testing::ValuesIn(kNamen),
                         [](const auto& info) { return std::string(info.param.zeile); });

struct Warnfall {
  const char* zeile;
  const char* name;
};

void PrintTo(const Warnfall& f, std::ostream* os) { *os << f.zeile; }

const Warnfall kWarnnamen[] = {
    {"Leer", ""},
    {"Laufwerk", "C:\\Web\\INDEX.HTM"},
    {"Sonderzeichen", "/home/anna/A&B <neu>.html"},
    {"Umlaute", "/home/jörg/Übersicht.htm"},
};

class Warnmeldung : public ::testing::TestWithParam<Warnfall> {};

TEST_P(Warnmeldung, TheNameThenFourLinesEachAfterALoneCr) {
  // "sämtlich" spelled as UTF-8 bytes: the text goes to a label, not into
  // the Windows-1252 document.
  const std::string rest =
      "\rist ein HTML-Dokument.\rDurch die Umwandlung werden\rs\xC3\xA4mtlich Tags verloren "
      "gehen.\rWollen Sie trotzdem fortfahren?";
  // The name is kept verbatim, so an empty name yields text that starts with the lone CR.
  EXPECT_EQ(umlautix::Warnmeldung(GetParam().name), GetParam().name + rest);
}

INSTANTIATE_TEST_SUITE_P(Html, Warnmeldung, ::testing::ValuesIn(kWarnnamen),
                         [](const auto& info) { return std::string(info.param.zeile); });

}  // namespace
}  // namespace umlautix
