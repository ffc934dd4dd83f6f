#pragma once

#include <string>

#include "Textdatei.h"

namespace umlautix::cli {

// How messages name an input: a file in double quotes, so that an empty
// name or one with blanks stays visible, or standard input ("-").
std::string Benannt(const std::string& pfad);

// The editor's messages for a file that cannot be read or written, with
// the point at the end that its error box adds.
std::string Dateimeldung(const TextdateiFehler& fehler, const std::string& pfad);

// Why an HTML file is left alone: the editor's warning without its
// question, which a filter cannot ask.
std::string HtmlMeldung(const std::string& pfad);

std::string MitPunkt(std::string text);

}  // namespace umlautix::cli
