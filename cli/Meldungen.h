#pragma once

#include <string>

#include "Filter.h"
#include "Textdatei.h"

namespace umlautix::cli {

// How messages name an input: a file in double quotes, so that an empty
// name or one with blanks stays visible, or standard input ("-").
std::string Benannt(const std::string& pfad);

// The editor's messages for a file that cannot be read or written, with
// the point at the end that its error box adds.
std::string Dateimeldung(const TextdateiFehler& fehler, const std::string& pfad);

std::string MitPunkt(std::string text);

// The notes on what a walk leaves as it is.
std::string LinkHinweis(const std::string& pfad);
std::string KeineDateiHinweis(const std::string& pfad);
// A save's new file left under its short-lived name (.umlautix-XXXXXX).
std::string ZwischendateiHinweis(const std::string& pfad);

// The most that a named pipe may give, converted: its output is held back
// until the pipe has ended within its time limits.
constexpr std::size_t kPipeHoechstens = std::size_t{256} << 20;

// The note on a page that --alle converted but that still holds characters
// outside ASCII in scripts, styles, comments or tags.
std::string WortlautHinweis(const std::string& pfad, Kodierung kodierung);

}  // namespace umlautix::cli
