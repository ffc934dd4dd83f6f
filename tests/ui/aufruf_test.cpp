// The command line of the editor, read before any window exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Aufruf.h"

namespace umlautix {
namespace {

struct Fall {
  std::vector<const char*> argumente;  // after the program's name
  bool gueltig;
  const char* datei;
};

TEST(Aufruf, AtMostOneFileAndNoOption) {
  const Fall faelle[] = {
      {{}, true, nullptr},
      {{"brief.txt"}, true, "brief.txt"},
      {{"./-brief.txt"}, true, "./-brief.txt"},
      {{"brief.txt", "seite.html"}, false, nullptr},
      {{"a", "b", "c"}, false, nullptr},
      {{"--hilfe"}, false, nullptr},
      {{"-"}, false, nullptr},
      {{""}, false, nullptr},
      // Qt's own options as well: they would need a display.
      {{"-platform", "offscreen"}, false, nullptr},
      {{"-style=fusion"}, false, nullptr},
  };
  for (const Fall& fall : faelle) {
    std::vector<const char*> argv = {"umlautix"};
    argv.insert(argv.end(), fall.argumente.begin(), fall.argumente.end());
    std::string zeile;
    for (const char* a : argv) zeile += std::string(a) + " ";
    const Aufruf aufruf = AufrufLesen(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(aufruf.gueltig, fall.gueltig) << zeile;
    EXPECT_EQ(aufruf.datei == nullptr ? std::string("(keine)") : std::string(aufruf.datei),
              fall.datei == nullptr ? std::string("(keine)") : std::string(fall.datei))
        << zeile;
  }
  EXPECT_STREQ(kAufrufZeile, "Aufruf: umlautix [DATEI]\n");
}

}  // namespace
}  // namespace umlautix
