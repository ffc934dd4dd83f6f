#include "Entitaeten.h"

#include <algorithm>
#include <iterator>

namespace umlautix::cli {
namespace {

struct Html4Eintrag {
  char32_t zeichen;
  std::string_view name;
};

#include "Entitaeten.inc"

bool IstAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

const Entitaet* Finden(std::string_view name) {
  const auto* ende = std::end(kEntitaetenListe);
  const auto* it = std::lower_bound(std::begin(kEntitaetenListe), ende, name,
                                    [](const Entitaet& e, std::string_view n) { return e.name < n; });
  return it != ende && it->name == name ? it : nullptr;
}

// The longest name in the list, ";" included.
constexpr std::size_t kLaengsterName = 32;

}  // namespace

std::size_t BenannteReferenz(std::string_view nachUnd, const Entitaet** treffer) {
  // Every name is letters and digits, and all but the old ones end in
  // ";": the longest match is the whole run with its ";", or else the
  // longest old name that begins the run.
  std::size_t lauf = 0;
  while (lauf < nachUnd.size() && lauf < kLaengsterName && IstAlnum(nachUnd[lauf])) ++lauf;
  if (lauf == 0) return 0;
  const Entitaet* gefunden = nullptr;
  if (lauf < nachUnd.size() && nachUnd[lauf] == ';') gefunden = Finden(nachUnd.substr(0, lauf + 1));
  for (std::size_t n = std::min<std::size_t>(lauf, 6); gefunden == nullptr && n >= 2; --n)
    gefunden = Finden(nachUnd.substr(0, n));
  if (gefunden == nullptr) return 0;
  if (treffer != nullptr) *treffer = gefunden;
  return gefunden->name.size();
}

std::string_view Html4Name(char32_t zeichen) {
  const auto* ende = std::end(kHtml4Liste);
  const auto* it = std::lower_bound(std::begin(kHtml4Liste), ende, zeichen,
                                    [](const Html4Eintrag& e, char32_t z) { return e.zeichen < z; });
  return it != ende && it->zeichen == zeichen ? it->name : std::string_view();
}

}  // namespace umlautix::cli
