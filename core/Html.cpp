#include "Html.h"

#include <string_view>

namespace umlautix {
namespace {

char Klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The ending is plain ASCII, so comparing bytes is exact for UTF-8 names:
// no byte of a multi-byte character can equal one of its letters.
bool EndetMit(std::string_view name, std::string_view endung) {
  if (name.size() < endung.size()) return false;
  const std::string_view schluss = name.substr(name.size() - endung.size());
  for (std::size_t i = 0; i < endung.size(); ++i)
    if (Klein(schluss[i]) != endung[i]) return false;
  return true;
}

}  // namespace

bool IstHtmlDokument(const std::string& dateiname) {
  return EndetMit(dateiname, ".htm") || EndetMit(dateiname, ".html");
}

std::string Warnmeldung(const std::string& dateiname) {
  return dateiname +
         "\rist ein HTML-Dokument."
         "\rDurch die Umwandlung werden"
         "\rsämtlich Tags verloren gehen."
         "\rWollen Sie trotzdem fortfahren?";
}

}  // namespace umlautix
