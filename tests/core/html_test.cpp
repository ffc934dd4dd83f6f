#include <gtest/gtest.h>

#include <string>

#include "Html.h"

namespace umlautix {
namespace {

TEST(IstHtmlDokument, OnlyAnHtmOrHtmlEndingInAnyCaseCounts) {
  const std::pair<const char*, bool> faelle[] = {
      {"", false},
      {".htm", true},
      {".html", true},
      {"htm", false},
      {"tml", false},
      {"C:\\Web\\INDEX.HTM", true},
      {"C:\\Web\\seite.Html", true},
      {"/home/anna/seite.Html", true},
      {"/home/anna/seite.hTmL", true},
      {"seite.html.txt", false},
      {"C:\\Web\\seite.html.txt", false},
      {"seite.shtml", false},
      {"seite.htmx", false},
      {"seite.htm.", false},
      {"seite.html ", false},
      {"seite.ht", false},
      {"seite_htm", false},
      {"/web/seite.html/text.txt", false},
      {"/home/jörg/Übersicht.HTM", true},
      {"/home/jörg/Übersicht.HTMÄ", false},
  };
  for (const auto& [name, html] : faelle) EXPECT_EQ(IstHtmlDokument(name), html) << name;
}

TEST(Warnmeldung, TheNameThenFourLinesEachAfterALoneCr) {
  // "sämtlich" spelled as UTF-8 bytes: the text goes to a label, not into
  // the Windows-1252 document.
  const std::string rest =
      "\rist ein HTML-Dokument.\rDurch die Umwandlung werden\rs\xC3\xA4mtlich Tags verloren "
      "gehen.\rWollen Sie trotzdem fortfahren?";
  const char* namen[] = {"", "C:\\Web\\INDEX.HTM", "/home/anna/A&B <neu>.html",
                         "/home/jörg/Übersicht.htm"};
  for (const char* name : namen) EXPECT_EQ(Warnmeldung(name), name + rest) << name;
}

}  // namespace
}  // namespace umlautix
