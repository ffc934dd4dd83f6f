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

std::string MitPunkt(std::string text);

}  // namespace umlautix::cli
