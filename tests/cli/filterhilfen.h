#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Filter.h"

// A regular file with no name that holds `inhalt`, read from its start:
// what the filter meets when a file is its standard input.
class Datei {
 public:
  explicit Datei(const std::string& inhalt) {
    char muster[] = "/tmp/umwandeln-XXXXXX";
    fd_ = ::mkstemp(muster);
    ::unlink(muster);
    EXPECT_EQ(::write(fd_, inhalt.data(), inhalt.size()), static_cast<ssize_t>(inhalt.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  Datei(const Datei&) = delete;
  Datei& operator=(const Datei&) = delete;
  ~Datei() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Feeds `text` through the filter cut at `schnitte`, the way a reader does:
// the tail a block leaves goes in front of the next one.
inline std::string InBloecken(const umlautix::cli::Filter& filter, const std::string& text, std::vector<std::size_t> schnitte) {
  schnitte.push_back(text.size());
  std::string ergebnis, rest, aus;
  std::size_t von = 0;
  for (std::size_t i = 0; i < schnitte.size(); ++i) {
    const std::size_t bis = std::max(von, schnitte[i]);
    const std::string block = rest + text.substr(von, bis - von);
    const bool letzter = i + 1 == schnitte.size();
    const std::size_t halt = filter.Umwandeln(block, letzter, aus);
    EXPECT_LT(halt, umlautix::cli::kLaengsteReferenz);
    // The threads that read side by side find the tail from the last bytes
    // alone.
    if (!letzter)
      EXPECT_EQ(halt, filter.Rueckhalt(std::string_view(block).substr(
                          block.size() - std::min(block.size(), umlautix::cli::kLaengsteReferenz - 1))));
    ergebnis += aus;
    rest = block.substr(block.size() - halt);
    von = bis;
  }
  return ergebnis;
}
