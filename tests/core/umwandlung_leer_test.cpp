#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Umwandlung.h"

namespace umlautix {
namespace {

// An empty text converts to an empty text, also when its view points
// nowhere, as a default-constructed one does. Under the sanitizers this
// also shows that no copy is made from a null pointer.
struct Liste {
  const char* name;
  const Folge* folge;
};

void PrintTo(const Liste& liste, std::ostream* os) { *os << liste.name; }

const Paar kEigene[] = {{"a", "&a;"}, {"&", "&amp;"}};
const Folge kEigeneFolge(kEigene);

const Liste kListen[] = {
    {"HinOhneKlammer", &HinOhneKlammerFolge},
    {"HinMitKlammer", &HinMitKlammerFolge},
    {"Rueck", &RueckFolge},
    {"Eigene", &kEigeneFolge},
};

class LeererText : public ::testing::TestWithParam<Liste> {};

TEST_P(LeererText, StaysEmptyWhereverItsViewPoints) {
  const Folge& folge = *GetParam().folge;
  const std::string_view nirgends;
  ASSERT_EQ(nirgends.data(), nullptr);
  const std::string_view leer("Text", 0);
  for (const std::string_view text : {nirgends, leer}) {
    EXPECT_EQ(Umwandeln(text, folge), "");
    EXPECT_EQ(UmwandelnSchrittweise(text, folge), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Listen, LeererText, ::testing::ValuesIn(kListen),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace umlautix
