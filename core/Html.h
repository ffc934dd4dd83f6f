#pragma once

#include <string>

namespace umlautix {

// Whether the open file name (UTF-8, a full path or empty) names an HTML
// document: it ends in ".htm" or ".html", in any letter case.
bool IstHtmlDokument(const std::string& dateiname);

// The text of the warning windows: the file name, then four lines, each
// introduced by a lone CR. UTF-8, for a label rather than the document.
std::string Warnmeldung(const std::string& dateiname);

}  // namespace umlautix
