#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace umlautix::cli {

// One input: a file to convert, standard input ("-"), or a folder that
// could not be read, with the message why.
struct Fund {
  std::string pfad;
  std::string fehler;
};

// Whether a file found in a folder is converted: .txt and the pages, in
// any letter case.
bool HatTextEndung(std::string_view name);

// Whether a file is an HTML page by its name: .htm, .html or .shtml in any
// letter case.
bool IstSeite(std::string_view name);

// The inputs that the command line names, in its order. A named file is
// taken whatever its name; a named folder gives its text files, folder by
// folder in the order of their names. Symbolic links to folders inside a
// folder are not followed, and only regular files are taken from one.
std::vector<Fund> Sammeln(const std::vector<std::string>& pfade);

// Drops every later name of a file already in the list (a second link to
// it, or the same path twice), so that no file is converted twice or by
// two threads at once.
void OhneDoppelte(std::vector<Fund>& funde);

}  // namespace umlautix::cli
